/* kelbo's C interface: factoring polynomials over GF(p), p a prime below
   2^31, into monic irreducible factors, with the program's text syntax, its
   result line and its messages.

   Every function that can fail returns a status (KELBO_OK, 0, on success).
   The message of the last failed call on a factorizer, the text the program
   prints on standard error for the same input (newline included), is
   kelbo_message(f); kelbo_status_text(status) names any status. No C++
   exception leaves the library, and running out of memory is the status
   KELBO_OUT_OF_MEMORY.

   Threads: calls on distinct handles may run at once from any threads. A
   factorizer may also be shared: its calls then run one after another, and
   its message is that of whichever call failed last, copied for the thread
   that asks. A result is written by the call it is handed to; while no call
   writes it, any threads may read it at once.

   Memory: handles are made by their *_new function and given back with
   their *_free function. kelbo_parse returns an array the library allocated,
   which the caller frees with kelbo_free; kelbo_format writes into a buffer
   the caller provides. */
#ifndef KELBO_KELBO_H
#define KELBO_KELBO_H

#include <stddef.h>
#include <stdint.h>

#include "kelbo/export.h"
#include "kelbo/version.h"

#ifdef __cplusplus
/* To C++ callers the functions say that they throw nothing. */
#define KELBO_NOEXCEPT noexcept
extern "C" {
#else
#define KELBO_NOEXCEPT
#endif

enum kelbo_status {
  KELBO_OK = 0,
  KELBO_FIELD_UNREADABLE = 1,    /* the size text holds no number */
  KELBO_FIELD_TOO_LARGE = 2,     /* 2^31 or more */
  KELBO_FIELD_NOT_PRIME = 3,
  KELBO_NO_FIELD = 4,            /* no field has been set yet */
  KELBO_SYNTAX = 5,              /* the polynomial text does not parse */
  KELBO_DEGREE_TOO_LARGE = 6,    /* the degree's working memory would not fit */
  KELBO_OUT_OF_MEMORY = 7,
  KELBO_INVALID_ARGUMENT = 8,    /* a null handle or pointer, a thread count out of range */
  KELBO_BUFFER_TOO_SMALL = 9,
  KELBO_INTERNAL = 10,           /* a fault inside the library */
  KELBO_CANCELLED = 11,          /* kelbo_cancel stopped the call */
  KELBO_NO_RESULT = 12           /* the result's last call failed, or none has written it */
};

typedef struct kelbo_factorizer kelbo_factorizer;
typedef struct kelbo_result kelbo_result;

/* The library's version, "MAJOR.MINOR.PATCH" (KELBO_VERSION_STRING of the
   headers it was built with). */
KELBO_API const char* kelbo_version(void) KELBO_NOEXCEPT;

/* A short fixed description of a status; never null. */
KELBO_API const char* kelbo_status_text(int status) KELBO_NOEXCEPT;

/* A factorizer with no field yet, using `threads` threads (1 to 1024; the
   calling thread is one of them). Keeps what it builds for a field (tables,
   scratch) from one call to the next. */
KELBO_API int kelbo_factorizer_new(unsigned threads, kelbo_factorizer** out) KELBO_NOEXCEPT;
KELBO_API void kelbo_factorizer_free(kelbo_factorizer* f) KELBO_NOEXCEPT;

/* Selects GF(p), or the field whose size is written in size_text as the
   program reads the number after "gf". A refused field leaves the field in
   force as it was; a negative p is refused as the program refuses its digits
   (KELBO_FIELD_UNREADABLE). */
KELBO_API int kelbo_set_field(kelbo_factorizer* f, int64_t p) KELBO_NOEXCEPT;
KELBO_API int kelbo_set_field_text(kelbo_factorizer* f, const char* size_text) KELBO_NOEXCEPT;
/* The prime of the field in force, 0 when none. */
KELBO_API uint32_t kelbo_field(const kelbo_factorizer* f) KELBO_NOEXCEPT;

/* The message of f's last failed call, as the program prints it (newline
   included); "" when its last call succeeded. A copy for the calling thread,
   valid until that thread calls kelbo_message again, whatever other threads
   do with f meanwhile. */
KELBO_API const char* kelbo_message(const kelbo_factorizer* f) KELBO_NOEXCEPT;

/* Asks the call f is running, from any thread, to stop: it returns
   KELBO_CANCELLED soon after, and f stays usable. A call that starts later
   runs as usual. */
KELBO_API int kelbo_cancel(kelbo_factorizer* f) KELBO_NOEXCEPT;

/* For every later call of f, until replaced (null: none): progress(context,
   stage, done, total) on the calling thread as a stage advances; stage is
   "square-free", "distinct-degree" or "equal-degree". */
typedef void (*kelbo_progress_fn)(void* context, const char* stage, uint64_t done, uint64_t total);
KELBO_API int kelbo_set_progress(kelbo_factorizer* f, kelbo_progress_fn progress, void* context) KELBO_NOEXCEPT;

/* Factors the polynomial of `count` coefficients, lowest degree first, each
   reduced modulo p (negative ones, in the signed form, to their residue),
   into result. After a failed call result holds no factorization
   (KELBO_NO_RESULT from the calls that read it). */
KELBO_API int kelbo_factor(kelbo_factorizer* f, const uint32_t* coefficients, size_t count, kelbo_result* result) KELBO_NOEXCEPT;
KELBO_API int kelbo_factor_i64(kelbo_factorizer* f, const int64_t* coefficients, size_t count, kelbo_result* result) KELBO_NOEXCEPT;
/* Parses a polynomial text (NUL-terminated, the program's syntax) and
   factors it into result. */
KELBO_API int kelbo_factor_text(kelbo_factorizer* f, const char* text, kelbo_result* result) KELBO_NOEXCEPT;
/* *answer := 1 when the polynomial is irreducible, 0 when not (constants are
   not); cheaper than a factorization. */
KELBO_API int kelbo_is_irreducible(kelbo_factorizer* f, const uint32_t* coefficients, size_t count, int* answer) KELBO_NOEXCEPT;
KELBO_API int kelbo_is_irreducible_i64(kelbo_factorizer* f, const int64_t* coefficients, size_t count, int* answer) KELBO_NOEXCEPT;
/* Parses a polynomial text into *coefficients (lowest degree first, no zero
   on top; the zero polynomial has none, *count = 0), an array the caller
   frees with kelbo_free. */
KELBO_API int kelbo_parse(kelbo_factorizer* f, const char* text, uint32_t** coefficients, size_t* count) KELBO_NOEXCEPT;
KELBO_API void kelbo_free(void* memory) KELBO_NOEXCEPT;

/* A factorization: the leading coefficient and the monic irreducible
   factors with their multiplicities, in the program's order (a constant has
   no factors). Reused from call to call. A new result, and one whose last
   call failed, holds none: its leading coefficient and count read 0. */
KELBO_API int kelbo_result_new(kelbo_result** out) KELBO_NOEXCEPT;
KELBO_API void kelbo_result_free(kelbo_result* r) KELBO_NOEXCEPT;
KELBO_API uint32_t kelbo_result_leading(const kelbo_result* r) KELBO_NOEXCEPT;
KELBO_API size_t kelbo_result_count(const kelbo_result* r) KELBO_NOEXCEPT;
/* Of factor i < kelbo_result_count(r): its degree, its multiplicity and its
   degree + 1 coefficients, lowest first (valid until r is written again).
   Each pointer may be null when not wanted. KELBO_INVALID_ARGUMENT for an
   index out of range, KELBO_NO_RESULT for a result that holds none. */
KELBO_API int kelbo_result_factor(const kelbo_result* r, size_t i, uint32_t* degree, uint32_t* multiplicity,
                                  const uint32_t** coefficients) KELBO_NOEXCEPT;
/* The same one at a time; out of range, 0 (no factor has degree or
   multiplicity 0) and null. */
KELBO_API uint32_t kelbo_result_degree(const kelbo_result* r, size_t i) KELBO_NOEXCEPT;
KELBO_API uint32_t kelbo_result_multiplicity(const kelbo_result* r, size_t i) KELBO_NOEXCEPT;
KELBO_API const uint32_t* kelbo_result_coefficients(const kelbo_result* r, size_t i) KELBO_NOEXCEPT;

/* Short of a factorization, each with the refusals and memory checks of
   kelbo_factor, coefficients as kelbo_factor_i64 takes them:
   - kelbo_roots: the roots in GF(p), ascending, and their multiplicities,
     two arrays of *count values the caller frees with kelbo_free (none for
     a polynomial without roots: both null, *count = 0);
   - kelbo_square_free: into result, the leading coefficient and, by
     ascending multiplicity m, the monic product of the irreducible factors
     of multiplicity m (kelbo_result_multiplicity reads m);
   - kelbo_is_square_free: *answer := 1 without a repeated factor (a nonzero
     constant is square-free, zero is not), 0 otherwise;
   - kelbo_distinct_degree: into result, the leading coefficient and, by
     ascending degree d, the product of the factors of degree d with their
     multiplicities (kelbo_result_multiplicity reads d; kelbo_format refuses
     such a result with KELBO_INVALID_ARGUMENT);
   - kelbo_random_irreducible: a monic irreducible polynomial of the degree
     (1 or more), lowest first, from a generator the seed alone starts, an
     array the caller frees with kelbo_free;
   - kelbo_to_text: the polynomial, reduced, in the program's syntax as a
     result line writes a factor without its parentheses ("x^2+4x+1", "0"),
     into buffer as kelbo_format writes a line (snprintf's length query
     included). */
KELBO_API int kelbo_roots(kelbo_factorizer* f, const int64_t* coefficients, size_t count, uint32_t** roots,
                          uint32_t** multiplicities, size_t* found) KELBO_NOEXCEPT;
KELBO_API int kelbo_square_free(kelbo_factorizer* f, const int64_t* coefficients, size_t count, kelbo_result* result) KELBO_NOEXCEPT;
KELBO_API int kelbo_is_square_free(kelbo_factorizer* f, const int64_t* coefficients, size_t count, int* answer) KELBO_NOEXCEPT;
KELBO_API int kelbo_distinct_degree(kelbo_factorizer* f, const int64_t* coefficients, size_t count, kelbo_result* result) KELBO_NOEXCEPT;
KELBO_API int kelbo_random_irreducible(kelbo_factorizer* f, uint32_t degree, uint64_t seed, uint32_t** coefficients,
                                       size_t* count) KELBO_NOEXCEPT;
KELBO_API int kelbo_to_text(kelbo_factorizer* f, const int64_t* coefficients, size_t count, char* buffer, size_t size,
                            size_t* length) KELBO_NOEXCEPT;

/* Writes the program's result line for r, newline included, NUL-terminated,
   into buffer (size bytes). *length (when not null) := the line's length
   without the NUL, also when the buffer is too small
   (KELBO_BUFFER_TOO_SMALL; buffer then holds "" when size > 0). As with
   snprintf, kelbo_format(r, NULL, 0, &length) asks for the length alone and
   succeeds. */
KELBO_API int kelbo_format(const kelbo_result* r, char* buffer, size_t size, size_t* length) KELBO_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif
