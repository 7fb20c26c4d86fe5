// Every message the program and the library say, each text once: the front
// ends print, throw or keep them; the checks that refuse build them here.
#pragma once
#include <cstdint>
#include <string>

#include "text/refusal.hpp"

namespace kelbo {

// The field sizes (read_field_size).
Refusal field_unreadable_refusal(const char* size_text);
Refusal field_too_large_refusal(const char* digits, std::size_t n);  // the number as typed, no leading zeros
Refusal field_too_large_refusal(uint32_t n);
Refusal field_not_prime_refusal(uint32_t n);
Refusal no_field_refusal();

// The polynomial syntax (parse_polynomial).
Refusal exponent_unreadable_refusal(const char* after_caret);
Refusal coefficient_unreadable_refusal(const char* term);
Refusal degree_above_bound_refusal(const char* digits, std::size_t n, uint32_t bound);
Refusal degree_above_bound_refusal(uint32_t degree, uint32_t bound);

// A degree whose working memory does not fit.
Refusal memory_refusal(uint64_t D);

// The limits of "--fft" (N the transform size, ntt_max_size and ntt_prime
// the mode's bounds).
Refusal fft_size_refusal(uint32_t N);
Refusal fft_length_refusal(uint32_t max_size);
Refusal fft_field_refusal(uint32_t prime);

// The library's own.
Refusal thread_count_refusal(unsigned threads, unsigned most);
Refusal moved_from_refusal();
Refusal invalid_argument_refusal(const char* what);
Refusal out_of_memory_refusal();
Refusal internal_refusal();
Refusal cancelled_refusal();
Refusal empty_factor_refusal();
Refusal no_irreducible_of_degree_zero_refusal();

// The program's texts on its standard streams.
extern const char* const usage_text;
extern const char* const help_text;
std::string unknown_option_text(const char* option);
std::string thread_variable_warning(const char* shown, unsigned most, unsigned used);
std::string write_error_text(const char* reason);  // a failed write of standard output

// A short fixed description of a status, never null.
const char* refused_text(int status);

}  // namespace kelbo
