/* kelbo's C interface in a few calls: a factorization from coefficients, a
   stream of texts in one field, an irreducibility test, and two refusals
   with the program's messages. */
#include <kelbo/kelbo.h>

#include <stdint.h>
#include <stdio.h>

static int check(kelbo_factorizer* f, int status) {
  if (status != KELBO_OK) fprintf(stderr, "kelbo: %s: %s", kelbo_status_text(status), kelbo_message(f));
  return status;
}

static void print_line(const char* what, const kelbo_result* r) {
  char line[4096];
  if (kelbo_format(r, line, sizeof line, NULL) == KELBO_OK) printf("%s: %s", what, line);
}

int main(void) {
  kelbo_factorizer* f = NULL;
  kelbo_result* r = NULL;
  if (kelbo_factorizer_new(1, &f) != KELBO_OK || kelbo_result_new(&r) != KELBO_OK) return 1;

  /* x^4 + 4 over GF(5), coefficients lowest degree first. */
  const uint32_t x4_4[] = {4, 0, 0, 0, 1};
  if (check(f, kelbo_set_field(f, 5)) || check(f, kelbo_factor(f, x4_4, 5, r))) return 1;
  print_line("x^4+4 over GF(5)", r);
  for (size_t i = 0; i < kelbo_result_count(r); ++i)
    printf("  degree %u, multiplicity %u, constant term %u\n", (unsigned)kelbo_result_degree(r, i),
           (unsigned)kelbo_result_multiplicity(r, i), (unsigned)kelbo_result_coefficients(r, i)[0]);

  /* Many polynomials over one field: the factorizer keeps its tables. */
  const char* texts[] = {"x^6 - 1", "3x^4 + 2 x ^ 5 + 3 - 1 x", "2x^3 + 4x^2 + 2x"};
  if (check(f, kelbo_set_field(f, 65521))) return 1;
  for (size_t i = 0; i < sizeof texts / sizeof texts[0]; ++i) {
    if (check(f, kelbo_factor_text(f, texts[i], r))) return 1;
    print_line(texts[i], r);
  }
  const uint32_t x2_1[] = {1, 0, 1};
  int irreducible = 0;
  if (check(f, kelbo_is_irreducible(f, x2_1, 3, &irreducible))) return 1;
  printf("x^2+1 irreducible over GF(65521): %s\n", irreducible ? "yes" : "no");

  /* Refusals: a status, and the program's message in kelbo_message. */
  if (kelbo_set_field(f, 91) == KELBO_FIELD_NOT_PRIME) printf("GF(91): %s", kelbo_message(f));
  if (kelbo_factor_text(f, "x^2 + y", r) == KELBO_SYNTAX) printf("x^2 + y: %s", kelbo_message(f));

  kelbo_result_free(r);
  kelbo_factorizer_free(f);
  return 0;
}
