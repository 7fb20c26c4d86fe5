// One polynomial text through the factoring service, its result line or
// refusal printed. With several threads a line read from standard input is
// all of this on a worker, its bytes going to the line's place in its batch;
// the reader only hands the text over.
#include <string>

#include "app/commands.hpp"
#include "app/stream.hpp"
#include "service/service.hpp"
#include "text/messages.hpp"
#include "text/polynomial_text.hpp"

namespace kelbo {

namespace {

// Factors the writable text as `call` says, on the thread's workspace,
// writing to o. True when a result line was written.
bool print_factored(ServiceShared& shared, ServiceThread& thread, const ServiceCall& call, char* text, Output& o) {
  std::string line;
  {
    Factored f;
    const Refusal r = service_factor_text(shared, thread, call, text, f);
    if (r) {
      o.err(r.message);
      return false;
    }
    format_factored(f, line);
  }  // the factors' blocks go back to the thread's pool here
  o.out(line);
  return true;
}

ServiceCall program_call(uint32_t p, const RunSettings& run, const Output& o) {
  ServiceCall call;
  call.p = p;
  call.fft_limits = run.use_fft;
  call.sink = o.progress(run.verbosity);
  return call;
}

}  // namespace

void factor_and_print(Session& s, Output& o, char* text) {
  if (!s.field_selected) {
    o.err(no_field_refusal().message);
    return;
  }
  ServiceCall call = program_call(s.field_prime, s.settings(), o);
  if (s.stream) {
    // Every worker of the stream may help: none has a line yet.
    call.pool = &s.stream->pool();
    call.helpers_wanted = call.pool->threads() - 1;
  }
  ServiceThread thread{s.ws, {}};  // the shared cache keeps the contexts between lines
  if (print_factored(s.service, thread, call, text, o)) s.factored_any = true;
}

void run_text_task(Stream& stream, Batch& batch, const Batch::Task& task, ServiceThread& thread) {
  Output o(&batch, task.line);
  ServiceCall call = program_call(task.p, stream.settings, o);
  call.pool = &stream.pool();
  call.helpers_wanted = call.pool->threads() - 2;  // every worker but this one
  call.admission = &stream.admission();
  print_factored(stream.service, thread, call, batch.texts.data() + task.text_at, o);
}

}  // namespace kelbo
