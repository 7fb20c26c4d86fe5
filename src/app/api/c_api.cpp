// The C interface over the C++ one. Every entry catches everything, so no
// exception crosses into C: a refusal becomes its status with the program's
// message kept in the handle, std::bad_alloc becomes KELBO_OUT_OF_MEMORY.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <string>

#include "core.hpp"
#include "kelbo/kelbo.h"
#include "kelbo/kelbo.hpp"

// Wraps kelbo::Factorizer and kelbo::Factorization in two opaque handles with status returns.
// Calls that work through a factorizer run their body inside guarded, which takes the handle's
// lock, maps exceptions to statuses and sets or clears the message. The C++ Factorizer appears
// only once a field is set, so factoring, testing and parsing before that end in in_force's
// refusal. Results live in a separate handle, which the accessors and kelbo_format read without a
// lock and without leaving a message.
struct kelbo_factorizer {
  mutable std::mutex mutex;  // one call at a time, the message included
  unsigned threads = 1;
  std::optional<kelbo::Factorizer> factorizer;  // made with the first field
  std::string message;
};

// Has no lock of its own: a factoring call writes it under the factorizer's lock only, so callers
// must keep reads of a result apart from a call that is filling it.
struct kelbo_result {
  kelbo::Factorization value;
};

namespace {

using kelbo::Status;

// The handlers below return static_cast<int>(e.status()) with no translation table, so the two
// enumerations must agree number for number. A new status belongs in both, here, and in
// kelbo_status_text.
static_assert(int(Status::ok) == KELBO_OK && int(Status::field_unreadable) == KELBO_FIELD_UNREADABLE &&
              int(Status::field_too_large) == KELBO_FIELD_TOO_LARGE &&
              int(Status::field_not_prime) == KELBO_FIELD_NOT_PRIME && int(Status::no_field) == KELBO_NO_FIELD &&
              int(Status::syntax) == KELBO_SYNTAX && int(Status::degree_too_large) == KELBO_DEGREE_TOO_LARGE &&
              int(Status::out_of_memory) == KELBO_OUT_OF_MEMORY &&
              int(Status::invalid_argument) == KELBO_INVALID_ARGUMENT &&
              int(Status::buffer_too_small) == KELBO_BUFFER_TOO_SMALL && int(Status::internal) == KELBO_INTERNAL);

// Called from guarded's handlers with the lock held. Copying the text may itself allocate and
// throw, which must not escape a noexcept function.
void keep_message(kelbo_factorizer* f, const char* text) noexcept {
  try {
    f->message = text;
  } catch (...) {
    f->message.clear();  // no room for it: the status alone says what failed
  }
}

// Runs body(f) under f's lock and turns whatever it throws into a status
// and f's message.
template <class Body>
int guarded(kelbo_factorizer* f, Body&& body) noexcept {
  // Without a handle there is no lock to take and nowhere to keep a message, so the status is the
  // whole answer.
  if (!f) return KELBO_INVALID_ARGUMENT;
  try {
    std::lock_guard<std::mutex> lock(f->mutex);
    // The inner try sits inside the lock's scope so that its handlers write the message before the
    // lock is released. With a single try, the lock_guard would be gone by the time a handler ran.
    try {
      body(*f);
      // Success empties the message, so a text left by an earlier refusal is not taken for this
      // call's.
      f->message.clear();
      return KELBO_OK;
    } catch (const kelbo::Error& e) {
      keep_message(f, e.what());
      return static_cast<int>(e.status());
    } catch (const std::bad_alloc&) {
      keep_message(f, "Out of memory!\n");
      return KELBO_OUT_OF_MEMORY;
    } catch (...) {
      keep_message(f, "Internal error!\n");
      return KELBO_INTERNAL;
    }
  } catch (...) {
    return KELBO_INTERNAL;  // the lock itself failed
  }
}

kelbo::Factorizer& in_force(kelbo_factorizer& f) {
  if (!f.factorizer)
    throw kelbo::Error(Status::no_field, "Please specify a finite field before factoring a polynomial!\n");
  return *f.factorizer;
}

void need(bool ok, const char* what) {
  if (!ok) throw kelbo::Error(Status::invalid_argument, std::string("Invalid argument: ") + what + "!\n");
}

// An existing Factorizer is kept and only told its new field, so its workspace and threads carry
// over. The first field builds it, with the thread count stored by kelbo_factorizer_new.
void use_field(kelbo_factorizer& f, const kelbo::PrimeField& field) {
  if (f.factorizer) {
    f.factorizer->set_field(field);
  } else {
    f.factorizer.emplace(field, f.threads);
  }
}

std::span<const uint32_t> coefficient_span(const uint32_t* c, size_t count) {
  // Null is accepted with a count of 0 and gives an empty span; null with any other count is
  // refused before it is read.
  need(c || count == 0, "the coefficients are null");
  return {c, count};
}

}  // namespace

extern "C" {

const char* kelbo_version(void) noexcept { return KELBO_VERSION_STRING; }

const char* kelbo_status_text(int status) noexcept {
  switch (status) {
    case KELBO_OK: return "success";
    case KELBO_FIELD_UNREADABLE: return "the field size is not a number";
    case KELBO_FIELD_TOO_LARGE: return "the field is too large";
    case KELBO_FIELD_NOT_PRIME: return "the field size is not a prime";
    case KELBO_NO_FIELD: return "no field has been set";
    case KELBO_SYNTAX: return "the polynomial text does not parse";
    case KELBO_DEGREE_TOO_LARGE: return "the degree needs more memory than the machine has";
    case KELBO_OUT_OF_MEMORY: return "out of memory";
    case KELBO_INVALID_ARGUMENT: return "invalid argument";
    case KELBO_BUFFER_TOO_SMALL: return "the buffer is too small";
    case KELBO_INTERNAL: return "internal error";
  }
  // There is no default case: numbers outside the list, which a C caller can pass, fall through to
  // here.
  return "unknown status";
}

// Checks the thread count now, since the Factorizer that uses it is not made until a field is set.
// On failure *out stays null, so there is no handle to ask for a message.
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

// Null is harmless, but no other call may still be using the handle, as its mutex goes with it.
void kelbo_factorizer_free(kelbo_factorizer* f) noexcept { delete f; }

int kelbo_set_field(kelbo_factorizer* f, uint64_t p) noexcept {
  // PrimeField(p) is built before use_field runs, so a refused size leaves the previous field in
  // force: after 65521, asking for 91 fails and later calls still work over 65521.
  return guarded(f, [&](kelbo_factorizer& h) { use_field(h, kelbo::PrimeField(p)); });
}

int kelbo_set_field_text(kelbo_factorizer* f, const char* size_text) noexcept {
  return guarded(f, [&](kelbo_factorizer& h) {
    need(size_text, "the size text is null");
    use_field(h, kelbo::PrimeField::from_text(size_text));
  });
}

// Answers 0 for a null handle, for no field yet and for a failed lock. It bypasses guarded so that
// asking does not clear the message.
uint32_t kelbo_field(const kelbo_factorizer* f) noexcept {
  if (!f) return 0;
  try {
    std::lock_guard<std::mutex> lock(f->mutex);
    return f->factorizer ? f->factorizer->field().prime() : 0;
  } catch (...) {
    return 0;
  }
}

// The pointer leads into the handle's own string, which the next guarded call rewrites; copy the
// text if it must last longer.
const char* kelbo_message(const kelbo_factorizer* f) noexcept { return f ? f->message.c_str() : ""; }

int kelbo_factor(kelbo_factorizer* f, const uint32_t* coefficients, size_t count, kelbo_result* result) noexcept {
  const int status = guarded(f, [&](kelbo_factorizer& h) {
    need(result, "the result is null");
    const std::span<const uint32_t> c = coefficient_span(coefficients, count);
    in_force(h).factor(c, result->value);
  });
  // The core sets the leading coefficient and resizes the list before it copies the factors, so
  // running out of memory midway could leave a partial result. Emptying it here hides that.
  if (status != KELBO_OK && result) result->value = {};
  return status;
}

int kelbo_factor_text(kelbo_factorizer* f, const char* text, kelbo_result* result) noexcept {
  const int status = guarded(f, [&](kelbo_factorizer& h) {
    need(text, "the text is null");
    need(result, "the result is null");
    // Parsing and factoring share one guarded call, so no other C call on this handle can change
    // the field between them.
    kelbo::Factorizer& k = in_force(h);
    const std::vector<uint32_t> c = k.parse(text);
    k.factor(c, result->value);
  });
  if (status != KELBO_OK && result) result->value = {};
  return status;
}

// *answer is written only on success; after a refusal it keeps the caller's old value.
int kelbo_is_irreducible(kelbo_factorizer* f, const uint32_t* coefficients, size_t count, int* answer) noexcept {
  return guarded(f, [&](kelbo_factorizer& h) {
    need(answer, "the answer's place is null");
    const std::span<const uint32_t> c = coefficient_span(coefficients, count);
    *answer = in_force(h).is_irreducible(c) ? 1 : 0;
  });
}

int kelbo_parse(kelbo_factorizer* f, const char* text, uint32_t** coefficients, size_t* count) noexcept {
  // Cleared before guarded, so each refusal, a null handle included, leaves null and 0.
  if (coefficients) *coefficients = nullptr;
  if (count) *count = 0;
  return guarded(f, [&](kelbo_factorizer& h) {
    need(text, "the text is null");
    need(coefficients && count, "the coefficients' place is null");
    const std::vector<uint32_t> c = in_force(h).parse(text);
    // The zero polynomial parses to no coefficients: success with null and 0. Going on would call
    // malloc(0), whose permitted null would look like exhausted memory.
    if (c.empty()) return;
    // Taken from malloc to match the std::free in kelbo_free. The outputs are set after the last
    // step that can throw, so the block cannot leak.
    auto* copy = static_cast<uint32_t*>(std::malloc(c.size() * sizeof(uint32_t)));
    if (!copy) throw std::bad_alloc();
    std::memcpy(copy, c.data(), c.size() * sizeof(uint32_t));
    *coefficients = copy;
    *count = c.size();
  });
}

void kelbo_free(void* memory) noexcept { std::free(memory); }

int kelbo_result_new(kelbo_result** out) noexcept {
  if (!out) return KELBO_INVALID_ARGUMENT;
  *out = new (std::nothrow) kelbo_result;
  return *out ? KELBO_OK : KELBO_OUT_OF_MEMORY;
}

void kelbo_result_free(kelbo_result* r) noexcept { delete r; }

uint32_t kelbo_result_leading(const kelbo_result* r) noexcept { return r ? r->value.leading : 0; }

size_t kelbo_result_count(const kelbo_result* r) noexcept { return r ? r->value.factors.size() : 0; }

uint32_t kelbo_result_degree(const kelbo_result* r, size_t i) noexcept {
  return r && i < r->value.factors.size() ? r->value.factors[i].degree() : 0;
}

uint32_t kelbo_result_multiplicity(const kelbo_result* r, size_t i) noexcept {
  return r && i < r->value.factors.size() ? r->value.factors[i].multiplicity : 0;
}

// Points into the result's own vector, degree + 1 words, lowest first. It goes stale when the
// result is filled again or freed.
const uint32_t* kelbo_result_coefficients(const kelbo_result* r, size_t i) noexcept {
  return r && i < r->value.factors.size() ? r->value.factors[i].coefficients.data() : nullptr;
}

int kelbo_format(const kelbo_result* r, char* buffer, size_t size, size_t* length) noexcept {
  if (length) *length = 0;
  if (!r || (!buffer && size > 0)) return KELBO_INVALID_ARGUMENT;
  try {
    const std::string line = kelbo::format(r->value);
    if (length) *length = line.size();
    // The NUL needs a place too: a line of 10 characters needs size 11, and size 10 is refused
    // with *length = 10. A null buffer with size 0 thus serves to ask for the length.
    if (line.size() >= size) {
      if (size > 0) buffer[0] = '\0';
      return KELBO_BUFFER_TOO_SMALL;
    }
    std::memcpy(buffer, line.c_str(), line.size() + 1);
    return KELBO_OK;
  } catch (const std::bad_alloc&) {
    return KELBO_OUT_OF_MEMORY;
  } catch (const kelbo::Error& e) {
    return static_cast<int>(e.status());
  } catch (...) {
    return KELBO_INTERNAL;
  }
}

}  // extern "C"
