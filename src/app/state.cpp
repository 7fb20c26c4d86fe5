/*
 * Holds the one definition behind each extern declaration of the header.
 */
#include "app/state.hpp"

namespace kelbo {

int verbosity = 0;
bool use_fft = false;
bool field_selected = false;
bool factored_any = false;

}  // namespace kelbo
