/*
 * Passes the arguments to run_program, whose result becomes the exit status.
 */
#include "app/entry.hpp"

int main(int argc, char** argv) { return kelbo::run_program(argc, argv); }
