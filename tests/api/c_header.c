/* kelbo.h compiled as C (C99, pedantic, warnings as errors): one short use
   of the interface, run by c_api_test.cpp. */
#include <kelbo/kelbo.h>
#include <string.h>

int kelbo_c_smoke(void);

/* 0 when x^2 - 1 over GF(3) gives "(x+1) (x+2)\n", else the step that failed. */
int kelbo_c_smoke(void) {
  const uint32_t c[] = {2, 0, 1};
  char line[32];
  size_t length = 0;
  int failed = 0;
  kelbo_factorizer* f = NULL;
  kelbo_result* r = NULL;
  if (kelbo_factorizer_new(1, &f) != KELBO_OK) return 1;
  if (kelbo_result_new(&r) != KELBO_OK) failed = 2;
  if (!failed && kelbo_set_field(f, 3) != KELBO_OK) failed = 3;
  if (!failed && kelbo_factor(f, c, 3, r) != KELBO_OK) failed = 4;
  if (!failed && kelbo_format(r, line, sizeof line, &length) != KELBO_OK) failed = 5;
  if (!failed && (strcmp(line, "(x+1) (x+2)\n") != 0 || length != 12)) failed = 6;
  kelbo_result_free(r);
  kelbo_factorizer_free(f);
  return failed;
}
