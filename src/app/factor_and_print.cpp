// One polynomial text: the mode's limits and the memory check, then parse,
// factor over the field's engine, print. With several threads a line read
// from standard input is all of this on a worker, its bytes going to the
// line's place in its batch; the reader only hands the text over.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "app/commands.hpp"
#include "app/modes.hpp"
#include "app/stream.hpp"
#include "engine/engine.hpp"
#include "factor/factor_polynomial.hpp"
#include "factor/memory_need.hpp"
#include "gf2/gf2_engine.hpp"
#include "text/memory_check.hpp"
#include "text/numbers.hpp"
#include "text/polynomial_text.hpp"

namespace kelbo {

namespace {

// Helpers of the pool one polynomial may have: every worker but the caller
// (when it is one), as many as pay and fit.
unsigned helpers_for(const ThreadPool* pool, bool caller_is_worker, uint32_t p, uint32_t D, uint64_t physical) {
  if (!pool) return 0;
  const unsigned workers = pool->threads() - 1;
  return helpers_for_polynomial(caller_is_worker ? workers - 1 : workers, p, D, physical);
}

// Handles the writable text over GF(p) on the workspace ws, writing to o;
// `admit`, when given, is the stream that admits the polynomial's memory, and
// `pool` the pool its work may spread over (the caller one of its workers
// when admit is given). True when a result line was written.
bool handle_text(char* text, uint32_t p, const RunSettings& run, Output& o, Contexts& contexts,
                 RecentContexts& recent, Workspace& ws, Stream* admit, ThreadPool* pool) {
  const uint32_t max_degree = estimate_max_degree(text);
  if (run.use_fft ? !PrimalFftMul::accepts(o, p, max_degree) : !KaratsubaMul::accepts(o, p, max_degree)) return false;
  const uint64_t bytes = factoring_bytes(p, max_degree);
  if (!memory_fits(bytes, run.physical_memory)) {
    o.err(memory_refusal(max_degree));
    return false;
  }
  const Progress sink = o.progress(run.verbosity);
  if (run.use_fft) PrimalFftMul::note(max_degree, sink);

  if (admit) admit->admit(bytes);
  std::string line;
  {
    Polynomial poly = poly_new(max_degree);
    std::fill(poly->coeffs(), poly->coeffs() + std::size_t{max_degree} + 1, 0u);
    std::string error;
    if (!parse_polynomial(text, max_degree, p, poly.get(), error)) {
      if (admit) admit->release(bytes);
      o.err(error);
      return false;
    }
    FactorList factors;
    const unsigned helpers = helpers_for(pool, admit != nullptr, p, max_degree, run.physical_memory);
    if (p == 2) {
      // GF(2) goes to the packed engine in either mode.
      if (!recent.gf2 || !(recent.gf2->cpu == run.cpu)) recent.gf2 = contexts.gf2(run.cpu);
      Gf2Engine E(*recent.gf2, ws, max_degree);
      E.pool = pool;
      E.helpers = helpers;
      factor_polynomial(E, poly.get(), factors, sink);
    } else {
      if (!recent.gfp || !context_serves(*recent.gfp, p, max_degree, run.cpu))
        recent.gfp = contexts.gfp(p, max_degree, run.cpu);
      Engine E(*recent.gfp, ws, max_degree);
      E.pool = pool;
      E.helpers = helpers;
      factor_polynomial(E, poly.get(), factors, sink);
    }
    format_factors(factors, line);
  }  // the factors' blocks go back to ws's pool on this thread
  if (admit) admit->release(bytes);
  o.out(line);
  return true;
}

}  // namespace

void factor_and_print(Session& s, Output& o, char* text) {
  if (!s.field_selected) {
    o.err(std::string("Please specify a finite field before factoring a polynomial!\n"));
    return;
  }
  const RunSettings run{s.verbosity, s.use_fft, s.cpu, s.physical_memory};
  RecentContexts recent;  // the run's Contexts keep what serves
  ThreadPool* pool = s.stream ? &s.stream->pool() : nullptr;
  if (handle_text(text, s.field_prime, run, o, s.contexts, recent, s.ws, nullptr, pool)) s.factored_any = true;
}

void run_text_task(Stream& stream, Batch& batch, const Batch::Task& task, Workspace& ws, RecentContexts& recent) {
  Output o(&batch, task.line);
  handle_text(batch.texts.data() + task.text_at, task.p, stream.settings, o, stream.contexts, recent, ws, &stream,
              &stream.pool());
}

}  // namespace kelbo
