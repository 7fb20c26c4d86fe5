// The C interface, a shell over the factoring service like the C++ one,
// beside it: every entry takes the handle's one lock and catches
// everything, so no exception crosses into C: a refusal becomes its status
// with the program's message kept in the handle, std::bad_alloc becomes
// KELBO_OUT_OF_MEMORY.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <string>

#include "kelbo/kelbo.h"
#include "kelbo/kelbo.hpp"
#include "library_core.hpp"
#include "text/field_size.hpp"
#include "text/messages.hpp"
#include "text/polynomial_text.hpp"

// The state behind a C handle. The mutex guards all of it except cancel, which is atomic so that
// another thread can set it while a running call holds the lock. The thread count is kept here
// because the core that needs it is made only when a field is set.
struct kelbo_factorizer {
  mutable std::mutex mutex;  // one call at a time, the message included
  unsigned threads = 1;
  std::optional<kelbo::LibraryCore> core;  // made with the first field
  std::string message;
  std::atomic<bool> cancel{false};  // kelbo_cancel's request to the running call
  kelbo_progress_fn progress = nullptr;
  void* progress_context = nullptr;
};

// Separate from the handle and without a lock of its own, so the caller must not read a result
// while a call is writing it. The accessors go by valid, not by what value happens to hold.
struct kelbo_result {
  kelbo::Factorization value;
  bool valid = false;      // written by a call that succeeded
  bool by_degree = false;  // a distinct-degree decomposition: counts are degrees, not a line
};

namespace {

using kelbo::Refusal;
using kelbo::Status;

// Statuses cross into C by a plain cast, so the two lists of numbers must agree; a mismatch stops
// the build here. A new status needs its pair added to this check.
static_assert(int(Status::ok) == KELBO_OK && int(Status::field_unreadable) == KELBO_FIELD_UNREADABLE &&
              int(Status::field_too_large) == KELBO_FIELD_TOO_LARGE &&
              int(Status::field_not_prime) == KELBO_FIELD_NOT_PRIME && int(Status::no_field) == KELBO_NO_FIELD &&
              int(Status::syntax) == KELBO_SYNTAX && int(Status::degree_too_large) == KELBO_DEGREE_TOO_LARGE &&
              int(Status::out_of_memory) == KELBO_OUT_OF_MEMORY &&
              int(Status::invalid_argument) == KELBO_INVALID_ARGUMENT &&
              int(Status::buffer_too_small) == KELBO_BUFFER_TOO_SMALL && int(Status::internal) == KELBO_INTERNAL &&
              int(Status::cancelled) == KELBO_CANCELLED && int(Status::no_result) == KELBO_NO_RESULT);

// Called from the handlers of guarded, where a failed copy of the text must not replace the status
// being reported. Clearing a string allocates nothing, so the fallback cannot fail in turn.
void keep_message(kelbo_factorizer& f, const std::string& text) noexcept {
  try {
    f.message = text;
  } catch (...) {
    f.message.clear();  // no room for it: the status alone says what failed
  }
}

// Runs body(f) under f's lock and turns whatever it throws into a status
// and f's message.
template <class Body>
int guarded(kelbo_factorizer* f, Body&& body) noexcept {
  if (!f) return KELBO_INVALID_ARGUMENT;
  try {
    std::lock_guard<std::mutex> lock(f->mutex);
    // The inner try lies within the lock's scope, so its handlers write the message with the lock
    // still held. The outer handler has no lock and therefore leaves the message alone.
    try {
      body(*f);
      // A success wipes the message, so a refusal's text lasts only until the next guarded call on
      // the handle succeeds.
      f->message.clear();
      return KELBO_OK;
    } catch (const kelbo::Error& e) {
      keep_message(*f, e.what());
      return static_cast<int>(e.status());
    } catch (const std::bad_alloc&) {
      keep_message(*f, kelbo::out_of_memory_refusal().message);
      return KELBO_OUT_OF_MEMORY;
    } catch (...) {
      keep_message(*f, kelbo::internal_refusal().message);
      return KELBO_INTERNAL;
    }
  } catch (...) {
    return KELBO_INTERNAL;  // the lock itself failed
  }
}

// The core of the field in force, watched by the handle's cancel flag and
// progress function; the flag starts the call cleared.
kelbo::LibraryCore& in_force(kelbo_factorizer& f) {
  if (!f.core) kelbo::raise(kelbo::no_field_refusal());
  // Drops a request made before this point, so a cancel that came after its call had ended does
  // not stop the next one.
  f.cancel.store(false, std::memory_order_relaxed);
  // Set anew for each call, since kelbo_set_progress may have changed the function in between. The
  // pointer to the flag stays good because the handle, holding a mutex, cannot be moved.
  f.core->set_watch(kelbo::Watch{&f.cancel, f.progress, f.progress_context});
  return *f.core;
}

// Raises inside guarded, which turns the refusal into a status and keeps its message; calling it
// outside would let the exception out of a noexcept function.
void need(bool ok, const char* what) {
  if (!ok) kelbo::raise(kelbo::invalid_argument_refusal(what));
}

// Takes p as it is, without a check of its own, so callers must have checked it. The first field
// makes the core with the handle's thread count; later ones only change its prime.
void use_field(kelbo_factorizer& f, uint32_t p) {
  if (f.core) {
    f.core->p = p;  // the contexts go when they no longer serve
  } else {
    f.core.emplace(p, f.threads);
  }
}

template <class T>
std::span<const T> coefficient_span(const T* c, size_t count) {
  // A null pointer with a count of 0 is an empty list and passes; null with any other count is
  // refused before anything reads through it.
  need(c || count == 0, "the coefficients are null");
  return {c, count};
}

// A call that writes result: on failure the result holds no factorization.
template <class Body>
int writing(kelbo_factorizer* f, kelbo_result* result, Body&& body) noexcept {
  // Cleared before the body starts writing into value, so a half-written factorization never
  // counts as valid. The flag is set again only once the status is known.
  if (result) result->valid = false;
  const int status = guarded(f, [&](kelbo_factorizer& h) {
    // Checked under guarded and not up front, so that a null result also leaves a message in the
    // handle.
    need(result, "the result is null");
    body(h, result->value);
  });
  if (result) {
    result->by_degree = false;
    result->valid = status == KELBO_OK;
    // The body may have stored part of its answer before it threw, or never have run because f is
    // null; either way the result ends up empty.
    if (!result->valid) {
      result->value.leading = 0;
      result->value.factors.clear();
    }
  }
  return status;
}

bool readable(const kelbo_result* r) { return r && r->valid; }

// An array of the values, allocated for the caller to free with kelbo_free
// (null for none).
uint32_t* handed_out(const std::vector<uint32_t>& values) {
  // malloc of zero bytes may return null, which the check below would take for a lack of memory.
  if (values.empty()) return nullptr;
  // From malloc, because kelbo_free gives memory back with std::free.
  auto* copy = static_cast<uint32_t*>(std::malloc(values.size() * sizeof(uint32_t)));
  if (!copy) throw std::bad_alloc();
  std::memcpy(copy, values.data(), values.size() * sizeof(uint32_t));
  return copy;
}

// The text into buffer as kelbo_format writes a line.
int write_text(const std::string& text, char* buffer, size_t size, size_t* length) {
  if (length) *length = text.size();
  // A null buffer of size 0 asks for the length alone and succeeds. A real buffer of size 0 goes
  // on to the next test and is reported as too small, untouched.
  if (size == 0 && !buffer) return KELBO_OK;
  // The terminator needs a place too. The 10 characters of "3 (x^2+1)\n" need a size of 11: with
  // 10 the buffer gets an empty string, and length still says 10.
  if (text.size() >= size) {
    if (size > 0) buffer[0] = '\0';
    return KELBO_BUFFER_TOO_SMALL;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return KELBO_OK;
}

}  // namespace

extern "C" {

const char* kelbo_version(void) noexcept { return KELBO_VERSION_STRING; }

const char* kelbo_status_text(int status) noexcept { return kelbo::refused_text(status); }

// A failure here is told by the status alone, as there is no handle yet to keep a message. The
// place is nulled first, so after a failure it holds null and not an old pointer.
int kelbo_factorizer_new(unsigned threads, kelbo_factorizer** out) noexcept {
  if (!out) return KELBO_INVALID_ARGUMENT;
  *out = nullptr;
  try {
    kelbo::check_thread_count(threads);
    auto* f = new kelbo_factorizer;
    f->threads = threads;
    *out = f;
    return KELBO_OK;
  } catch (const kelbo::Error& e) {
    return static_cast<int>(e.status());
  } catch (const std::bad_alloc&) {
    return KELBO_OUT_OF_MEMORY;
  } catch (...) {
    return KELBO_INTERNAL;
  }
}

// Takes no lock, so no other call may be using the handle. Null is allowed, as delete ignores it.
void kelbo_factorizer_free(kelbo_factorizer* f) noexcept { delete f; }

int kelbo_set_field(kelbo_factorizer* f, int64_t p) noexcept {
  // PrimeField is built before use_field is entered, so if it throws, the field set earlier stays
  // in force.
  return guarded(f, [&](kelbo_factorizer& h) { use_field(h, kelbo::PrimeField(p).prime()); });
}

int kelbo_set_field_text(kelbo_factorizer* f, const char* size_text) noexcept {
  return guarded(f, [&](kelbo_factorizer& h) {
    need(size_text, "the size text is null");
    uint32_t p = 0;
    // Reads into a local, so a refused text leaves the field in force unchanged.
    if (Refusal r = kelbo::read_field_size(size_text, nullptr, p)) kelbo::raise(r);
    use_field(h, p);
  });
}

// Takes the lock, so it waits for a running call to end. 0 means that no field has been set, or
// that f is null.
uint32_t kelbo_field(const kelbo_factorizer* f) noexcept {
  if (!f) return 0;
  try {
    std::lock_guard<std::mutex> lock(f->mutex);
    return f->core ? f->core->p : 0;
  } catch (...) {
    return 0;
  }
}

// The pointer is good until the same thread calls this again, even for another handle, since one
// copy serves the whole thread.
const char* kelbo_message(const kelbo_factorizer* f) noexcept {
  if (!f) return "";
  thread_local std::string copy;  // the calling thread's, so no other call can change it
  try {
    std::lock_guard<std::mutex> lock(f->mutex);
    copy = f->message;
  } catch (...) {
    copy.clear();
  }
  return copy.c_str();
}

int kelbo_cancel(kelbo_factorizer* f) noexcept {
  if (!f) return KELBO_INVALID_ARGUMENT;
  // Relaxed is enough, as the flag carries no other data with it. The call stops when it next
  // looks at the flag, not at once.
  f->cancel.store(true, std::memory_order_relaxed);  // no lock: the running call holds it
  return KELBO_OK;
}

// Goes through guarded, so the function and its context change together and never during a call.
// The function runs while that call holds the handle's lock, which is not recursive, so it must
// not call a locking entry on the same handle; kelbo_cancel takes no lock.
int kelbo_set_progress(kelbo_factorizer* f, kelbo_progress_fn progress, void* context) noexcept {
  return guarded(f, [&](kelbo_factorizer& h) {
    h.progress = progress;
    h.progress_context = context;
  });
}

int kelbo_factor(kelbo_factorizer* f, const uint32_t* coefficients, size_t count, kelbo_result* result) noexcept {
  return writing(f, result, [&](kelbo_factorizer& h, kelbo::Factorization& out) {
    // The arguments are checked before in_force, so bad ones are reported ahead of a missing
    // field; the other entries keep this order too.
    const std::span<const uint32_t> c = coefficient_span(coefficients, count);
    kelbo::core_factor(in_force(h), c, out);
  });
}

int kelbo_factor_i64(kelbo_factorizer* f, const int64_t* coefficients, size_t count, kelbo_result* result) noexcept {
  return writing(f, result, [&](kelbo_factorizer& h, kelbo::Factorization& out) {
    const std::span<const int64_t> c = coefficient_span(coefficients, count);
    kelbo::core_factor(in_force(h), c, out);
  });
}

int kelbo_factor_text(kelbo_factorizer* f, const char* text, kelbo_result* result) noexcept {
  return writing(f, result, [&](kelbo_factorizer& h, kelbo::Factorization& out) {
    need(text, "the text is null");
    kelbo::core_factor_text(in_force(h), text, out);
  });
}

// On a failure the answer is left as it was, so the caller must look at the status first.
int kelbo_is_irreducible(kelbo_factorizer* f, const uint32_t* coefficients, size_t count, int* answer) noexcept {
  return guarded(f, [&](kelbo_factorizer& h) {
    need(answer, "the answer's place is null");
    const std::span<const uint32_t> c = coefficient_span(coefficients, count);
    *answer = kelbo::core_is_irreducible(in_force(h), c) ? 1 : 0;
  });
}

int kelbo_is_irreducible_i64(kelbo_factorizer* f, const int64_t* coefficients, size_t count, int* answer) noexcept {
  return guarded(f, [&](kelbo_factorizer& h) {
    need(answer, "the answer's place is null");
    const std::span<const int64_t> c = coefficient_span(coefficients, count);
    *answer = kelbo::core_is_irreducible(in_force(h), c) ? 1 : 0;
  });
}

int kelbo_parse(kelbo_factorizer* f, const char* text, uint32_t** coefficients, size_t* count) noexcept {
  // Set before guarded, so on every failure, a null handle included, the caller finds null and 0
  // and may pass the pointer to kelbo_free.
  if (coefficients) *coefficients = nullptr;
  if (count) *count = 0;
  return guarded(f, [&](kelbo_factorizer& h) {
    need(text, "the text is null");
    need(coefficients, "the coefficients' place is null");
    need(count, "the count's place is null");
    const std::vector<uint32_t> c = kelbo::core_parse(in_force(h), text);
    // An empty list is a success: the outputs keep their null and 0.
    if (c.empty()) return;
    auto* copy = static_cast<uint32_t*>(std::malloc(c.size() * sizeof(uint32_t)));
    if (!copy) throw std::bad_alloc();
    std::memcpy(copy, c.data(), c.size() * sizeof(uint32_t));
    *coefficients = copy;
    *count = c.size();
  });
}

int kelbo_roots(kelbo_factorizer* f, const int64_t* coefficients, size_t count, uint32_t** roots,
                uint32_t** multiplicities, size_t* found) noexcept {
  if (roots) *roots = nullptr;
  if (multiplicities) *multiplicities = nullptr;
  if (found) *found = 0;
  return guarded(f, [&](kelbo_factorizer& h) {
    need(roots && multiplicities && found, "the roots' places are null");
    const std::span<const int64_t> c = coefficient_span(coefficients, count);
    const std::vector<kelbo::Root> r = kelbo::core_roots(in_force(h), c);
    // Two parallel arrays: entry i of one is the multiplicity of root i in the other. Without
    // roots both stay null, found is 0 and the call still succeeds.
    std::vector<uint32_t> values(r.size()), counts(r.size());
    for (std::size_t i = 0; i < r.size(); ++i) {
      values[i] = r[i].value;
      counts[i] = r[i].multiplicity;
    }
    uint32_t* v = handed_out(values);
    uint32_t* m = nullptr;
    // The first array is not yet in the caller's hands, so if the second cannot be allocated it
    // has to be freed here. The outputs are set only after both exist.
    try {
      m = handed_out(counts);
    } catch (...) {
      std::free(v);
      throw;
    }
    *roots = v;
    *multiplicities = m;
    *found = r.size();
  });
}

int kelbo_square_free(kelbo_factorizer* f, const int64_t* coefficients, size_t count, kelbo_result* result) noexcept {
  return writing(f, result, [&](kelbo_factorizer& h, kelbo::Factorization& out) {
    const std::span<const int64_t> c = coefficient_span(coefficients, count);
    kelbo::core_square_free(in_force(h), c, out);
  });
}

int kelbo_is_square_free(kelbo_factorizer* f, const int64_t* coefficients, size_t count, int* answer) noexcept {
  return guarded(f, [&](kelbo_factorizer& h) {
    need(answer, "the answer's place is null");
    const std::span<const int64_t> c = coefficient_span(coefficients, count);
    *answer = kelbo::core_is_square_free(in_force(h), c) ? 1 : 0;
  });
}

int kelbo_distinct_degree(kelbo_factorizer* f, const int64_t* coefficients, size_t count,
                          kelbo_result* result) noexcept {
  const int status = writing(f, result, [&](kelbo_factorizer& h, kelbo::Factorization& out) {
    const std::span<const int64_t> c = coefficient_span(coefficients, count);
    const kelbo::DistinctDegree d = kelbo::core_distinct_degree(in_force(h), c);
    out.leading = d.leading;
    out.factors.resize(d.products.size());
    // The degree of the irreducible factors goes where the multiplicity usually sits. Over the
    // field of 3 elements, (x^2+1)(x^2+x+2) becomes one entry whose polynomial has degree 4 and
    // whose multiplicity reads 2.
    for (std::size_t i = 0; i < d.products.size(); ++i) out.factors[i] = {d.products[i].coefficients, d.products[i].degree};
  });
  // Comes after writing, which resets the mark on each call; set inside the body it would be lost.
  if (result && status == KELBO_OK) result->by_degree = true;
  return status;
}

int kelbo_random_irreducible(kelbo_factorizer* f, uint32_t degree, uint64_t seed, uint32_t** coefficients,
                             size_t* count) noexcept {
  if (coefficients) *coefficients = nullptr;
  if (count) *count = 0;
  return guarded(f, [&](kelbo_factorizer& h) {
    need(coefficients, "the coefficients' place is null");
    need(count, "the count's place is null");
    const std::vector<uint32_t> c = kelbo::core_random_irreducible(in_force(h), degree, seed);
    *coefficients = handed_out(c);
    *count = c.size();
  });
}

int kelbo_to_text(kelbo_factorizer* f, const int64_t* coefficients, size_t count, char* buffer, size_t size,
                  size_t* length) noexcept {
  if (length) *length = 0;
  if (!buffer && size > 0) return KELBO_INVALID_ARGUMENT;
  // A short buffer is no exception, so its status is carried out of the body in this variable. To
  // guarded the call succeeded, so KELBO_BUFFER_TOO_SMALL comes with an empty message.
  int written = KELBO_OK;
  const int status = guarded(f, [&](kelbo_factorizer& h) {
    const std::span<const int64_t> c = coefficient_span(coefficients, count);
    written = write_text(kelbo::core_to_text(in_force(h), c), buffer, size, length);
  });
  return status != KELBO_OK ? status : written;
}

void kelbo_free(void* memory) noexcept { std::free(memory); }

int kelbo_result_new(kelbo_result** out) noexcept {
  if (!out) return KELBO_INVALID_ARGUMENT;
  *out = new (std::nothrow) kelbo_result;
  return *out ? KELBO_OK : KELBO_OUT_OF_MEMORY;
}

void kelbo_result_free(kelbo_result* r) noexcept { delete r; }

uint32_t kelbo_result_leading(const kelbo_result* r) noexcept { return readable(r) ? r->value.leading : 0; }

size_t kelbo_result_count(const kelbo_result* r) noexcept { return readable(r) ? r->value.factors.size() : 0; }

// Each output may be null, which lets the accessors below ask for one value at a time. The
// coefficients pointer leads into the result itself: it lasts until the result is written again or
// freed, and must not go to kelbo_free.
int kelbo_result_factor(const kelbo_result* r, size_t i, uint32_t* degree, uint32_t* multiplicity,
                        const uint32_t** coefficients) noexcept {
  if (!r) return KELBO_INVALID_ARGUMENT;
  if (!r->valid) return KELBO_NO_RESULT;
  if (i >= r->value.factors.size()) return KELBO_INVALID_ARGUMENT;
  const kelbo::Factor& e = r->value.factors[i];
  if (degree) *degree = e.degree();
  if (multiplicity) *multiplicity = e.multiplicity;
  if (coefficients) *coefficients = e.coefficients.data();
  return KELBO_OK;
}

// An unusable result or index gives 0 here; kelbo_result_factor tells the reason by its status.
uint32_t kelbo_result_degree(const kelbo_result* r, size_t i) noexcept {
  uint32_t d = 0;
  return kelbo_result_factor(r, i, &d, nullptr, nullptr) == KELBO_OK ? d : 0;
}

uint32_t kelbo_result_multiplicity(const kelbo_result* r, size_t i) noexcept {
  uint32_t m = 0;
  return kelbo_result_factor(r, i, nullptr, &m, nullptr) == KELBO_OK ? m : 0;
}

const uint32_t* kelbo_result_coefficients(const kelbo_result* r, size_t i) noexcept {
  const uint32_t* c = nullptr;
  return kelbo_result_factor(r, i, nullptr, nullptr, &c) == KELBO_OK ? c : nullptr;
}

int kelbo_format(const kelbo_result* r, char* buffer, size_t size, size_t* length) noexcept {
  if (length) *length = 0;
  if (!r || (!buffer && size > 0)) return KELBO_INVALID_ARGUMENT;
  // A decomposition by degree has no line to print, since its degrees would come out as exponents.
  // It is refused as an invalid argument, while a result without a factorization gives
  // KELBO_NO_RESULT; both leave an empty string if there is room.
  if (!r->valid || r->by_degree) {
    if (size > 0) buffer[0] = '\0';
    return r->valid ? KELBO_INVALID_ARGUMENT : KELBO_NO_RESULT;
  }
  // Works without a handle, so it needs its own handlers in place of guarded, and a failure leaves
  // no message.
  try {
    return write_text(kelbo::format(r->value), buffer, size, length);  // the length alone too, as snprintf
  } catch (const std::bad_alloc&) {
    return KELBO_OUT_OF_MEMORY;
  } catch (const kelbo::Error& e) {
    return static_cast<int>(e.status());
  } catch (...) {
    return KELBO_INTERNAL;
  }
}

}  // extern "C"
