// The C interface: the same results as the C++ one through the accessors,
// statuses and the program's messages, buffers of every size, null
// arguments, and the header compiled as C.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "api_check.hpp"
#include "kelbo/kelbo.h"
#include "kelbo/version.h"
#include "refusal_cases.hpp"

// Drives the C interface through opaque handles and checks the status, the outputs and the stored
// message of its calls, taking the C++ calls as the reference for results. A typical test sets a
// field on the factorizer, factors into the result handle, and reads that handle back through the
// accessors or as a formatted line. The order matters: without a field in force, factoring and
// parsing are refused. The field and the message live in the factorizer and carry over from call
// to call, so several tests provoke a refusal first and then look at what it left behind.
extern "C" int kelbo_c_smoke(void);

namespace apitest {
namespace {

// A factorizer and a result for one test.
struct Handles {
  kelbo_factorizer* f = nullptr;
  kelbo_result* r = nullptr;
  // EXPECT rather than ASSERT, since a fatal assertion expands to a return statement, which a
  // constructor does not allow.
  explicit Handles(unsigned threads = 1) {
    EXPECT_EQ(kelbo_factorizer_new(threads, &f), KELBO_OK);
    EXPECT_EQ(kelbo_result_new(&r), KELBO_OK);
  }
  // Frees both handles however the test ends, including an early return from a failed ASSERT. A
  // copy of this struct would free them a second time, so it is used in place and not copied.
  ~Handles() {
    kelbo_result_free(r);
    kelbo_factorizer_free(f);
  }
};

// What the accessors of r show, as a C++ result.
kelbo::Factorization read_back(const kelbo_result* r) {
  kelbo::Factorization out;
  out.leading = kelbo_result_leading(r);
  for (std::size_t i = 0; i < kelbo_result_count(r); ++i) {
    const std::uint32_t* c = kelbo_result_coefficients(r, i);
    // A factor of degree n has n + 1 coefficients, hence the + 1 on the end pointer: x+2 has
    // degree 1 and two entries. The vector copies them, so the returned value does not depend on r
    // staying alive.
    out.factors.push_back({Coefficients(c, c + kelbo_result_degree(r, i) + 1), kelbo_result_multiplicity(r, i)});
  }
  return out;
}

std::string formatted(const kelbo_result* r) {
  std::size_t length = 0;
  EXPECT_EQ(kelbo_format(r, nullptr, 0, &length), KELBO_OK);  // the length alone, as snprintf
  std::string line(length + 1, '\0');
  EXPECT_EQ(kelbo_format(r, line.data(), line.size(), nullptr), KELBO_OK);
  line.resize(length);
  return line;
}

TEST(CApi, HeaderCompiledAsC) { EXPECT_EQ(kelbo_c_smoke(), 0); }

TEST(CApi, Version) {
  EXPECT_STREQ(kelbo_version(), KELBO_VERSION_STRING);
  EXPECT_EQ(std::to_string(KELBO_VERSION_MAJOR) + "." + std::to_string(KELBO_VERSION_MINOR) + "." +
                std::to_string(KELBO_VERSION_PATCH),
            kelbo_version());
  EXPECT_EQ(KELBO_VERSION_NUMBER, KELBO_VERSION_MAJOR * 10000 + KELBO_VERSION_MINOR * 100 + KELBO_VERSION_PATCH);
  EXPECT_STREQ(kelbo::version(), kelbo_version());
#if KELBO_VERSION_NUMBER < 10100
#error "KELBO_VERSION_NUMBER is usable in #if"
#endif
}

// Random polynomials over each field: the accessors show the C++ result,
// judged, and the line is format()'s.
TEST(CApi, FactorLikeCpp) {
  // One pair of handles serves all fields and degrees, so leftovers of an earlier field or a
  // longer result would show up as a mismatch. The fixed seed repeats the same polynomials in
  // every run.
  Handles h;
  std::mt19937_64 rng(99);
  for (std::uint32_t p : kPrimes) {
    ASSERT_EQ(kelbo_set_field(h.f, p), KELBO_OK);
    EXPECT_EQ(kelbo_field(h.f), p);
    EXPECT_STREQ(kelbo_message(h.f), "");
    const kelbo::PrimeField field(p);
    for (std::size_t d : {0, 1, 2, 7, 30, 90}) {
      const Coefficients c = coefficients_of(random_poly(rng, d, p));
      ASSERT_EQ(kelbo_factor(h.f, c.data(), c.size(), h.r), KELBO_OK);
      const kelbo::Factorization want = kelbo::factor(field, c);
      EXPECT_EQ(read_back(h.r), want);
      // Judged independently as well, because comparing with the C++ result alone would miss an
      // error that both interfaces share.
      EXPECT_TRUE(factors_correctly(c, read_back(h.r), p));
      EXPECT_EQ(formatted(h.r), kelbo::format(want));
      // Starts at a value that is neither answer, so a call that returns without writing it is
      // noticed.
      int answer = -1;
      ASSERT_EQ(kelbo_is_irreducible(h.f, c.data(), c.size(), &answer), KELBO_OK);
      EXPECT_EQ(answer, kelbo::is_irreducible(field, c) ? 1 : 0);
    }
  }
}

TEST(CApi, TextsParseAndFactor) {
  Handles h;
  ASSERT_EQ(kelbo_set_field_text(h.f, "5"), KELBO_OK);
  std::uint32_t* c = nullptr;
  std::size_t n = 99;
  ASSERT_EQ(kelbo_parse(h.f, "3x^4 + 2 x ^ 5 + 3 - 1 x", &c, &n), KELBO_OK);
  // Lowest degree first and modulo 5: the constant 3, then -1 as 4, two gaps as 0, 3 for x^4 and 2
  // for x^5.
  EXPECT_EQ(Coefficients(c, c + n), (Coefficients{3, 4, 0, 0, 3, 2}));
  kelbo_free(c);
  ASSERT_EQ(kelbo_parse(h.f, "x + 0x", &c, &n), KELBO_OK);  // the zero polynomial: no array
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(n, 0u);
  ASSERT_EQ(kelbo_factor_text(h.f, "3x^2+3", h.r), KELBO_OK);
  // 3x^2+3 is 3 (x^2+1), and (x+2)(x+3) = x^2 + 5x + 6, which is x^2 + 1 modulo 5.
  EXPECT_EQ(formatted(h.r), "3 (x+2) (x+3)\n");
  ASSERT_EQ(kelbo_factor_text(h.f, "5", h.r), KELBO_OK);
  EXPECT_EQ(formatted(h.r), "0\n");
  EXPECT_EQ(kelbo_factor_text(h.f, "", h.r), KELBO_SYNTAX);
  EXPECT_STREQ(kelbo_message(h.f), "Cannot parse coefficient ''!\n");
}

// Every refusal: its status, the program's message in kelbo_message, a
// refused field leaving the field in force, a refused text leaving an empty
// result, and a success clearing the message.
class CRefused : public testing::TestWithParam<Refusal> {};

TEST_P(CRefused, StatusAndMessage) {
  const Refusal& r = GetParam();
  Handles h;
  ASSERT_EQ(kelbo_set_field(h.f, 3), KELBO_OK);
  ASSERT_EQ(kelbo_factor_text(h.f, "x+1", h.r), KELBO_OK);
  if (r.text.empty()) {
    EXPECT_EQ(kelbo_set_field_text(h.f, r.field.c_str()), static_cast<int>(r.status));
    EXPECT_EQ(kelbo_message(h.f), r.message);
    EXPECT_EQ(kelbo_field(h.f), 3u);
  } else {
    ASSERT_EQ(kelbo_set_field_text(h.f, r.field.c_str()), KELBO_OK);
    EXPECT_EQ(kelbo_factor_text(h.f, r.text.c_str(), h.r), static_cast<int>(r.status));
    EXPECT_EQ(kelbo_message(h.f), r.message);
    EXPECT_EQ(kelbo_result_count(h.r), 0u);
    EXPECT_EQ(kelbo_result_leading(h.r), 0u);
    char line[16] = "#";
    EXPECT_EQ(kelbo_format(h.r, line, sizeof line, nullptr), KELBO_NO_RESULT) << "a failed call's result";
    EXPECT_STREQ(line, "");
    std::uint32_t* c = reinterpret_cast<std::uint32_t*>(&h);  // must be reset
    std::size_t n = 7;
    EXPECT_EQ(kelbo_parse(h.f, r.text.c_str(), &c, &n), static_cast<int>(r.status));
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(n, 0u);
  }
  ASSERT_EQ(kelbo_factor_text(h.f, "x", h.r), KELBO_OK);
  EXPECT_STREQ(kelbo_message(h.f), "");
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Api, CRefused, testing::ValuesIn(refusals()),
                         [](const testing::TestParamInfo<Refusal>& i) { return i.param.name; });

// Before its first field a factorizer says what the program says to a
// polynomial before "gf".
TEST(CApi, NoFieldYet) {
  Handles h;
  const std::uint32_t c[] = {1, 1};
  const char* message = "Please specify a finite field before factoring a polynomial!\n";
  EXPECT_EQ(kelbo_field(h.f), 0u);
  EXPECT_EQ(kelbo_factor(h.f, c, 2, h.r), KELBO_NO_FIELD);
  EXPECT_STREQ(kelbo_message(h.f), message);
  EXPECT_EQ(kelbo_factor_text(h.f, "x + y", h.r), KELBO_NO_FIELD);  // the field is checked first
  EXPECT_STREQ(kelbo_message(h.f), message);
  int answer = 0;
  EXPECT_EQ(kelbo_is_irreducible(h.f, c, 2, &answer), KELBO_NO_FIELD);
  std::uint32_t* parsed = nullptr;
  std::size_t n = 0;
  EXPECT_EQ(kelbo_parse(h.f, "x", &parsed, &n), KELBO_NO_FIELD);
  // A refused first field must not count as a field, which the next call confirms.
  EXPECT_EQ(kelbo_set_field(h.f, 4), KELBO_FIELD_NOT_PRIME);
  EXPECT_EQ(kelbo_factor(h.f, c, 2, h.r), KELBO_NO_FIELD);
}

// The line into buffers of every size around its length.
TEST(CApi, FormatBuffers) {
  Handles h;
  ASSERT_EQ(kelbo_set_field(h.f, 65521), KELBO_OK);
  ASSERT_EQ(kelbo_factor_text(h.f, "3x^5 + 2", h.r), KELBO_OK);
  const std::string line = kelbo::format(read_back(h.r));
  for (std::size_t size = 0; size <= line.size() + 2; ++size) {
    std::string buffer(size + 1, '#');  // one guard byte past the size given
    std::size_t length = 0;
    const int status = kelbo_format(h.r, size ? buffer.data() : nullptr, size, &length);
    EXPECT_EQ(length, line.size());
    EXPECT_EQ(buffer[size], '#') << "written past the size " << size;
    if (size > line.size()) {
      EXPECT_EQ(status, KELBO_OK);
      EXPECT_EQ(std::string(buffer.c_str()), line);
    } else if (size == 0) {
      EXPECT_EQ(status, KELBO_OK) << "the length query";
    } else {
      EXPECT_EQ(status, KELBO_BUFFER_TOO_SMALL) << size;
      if (size > 0) {
        EXPECT_EQ(buffer[0], '\0');
      }
    }
  }
}

TEST(CApi, NullArguments) {
  Handles h;
  const std::uint32_t c[] = {1, 1};
  int answer = 0;
  std::uint32_t* parsed = nullptr;
  std::size_t n = 0;
  EXPECT_EQ(kelbo_factorizer_new(1, nullptr), KELBO_INVALID_ARGUMENT);
  EXPECT_EQ(kelbo_result_new(nullptr), KELBO_INVALID_ARGUMENT);
  EXPECT_EQ(kelbo_set_field(nullptr, 5), KELBO_INVALID_ARGUMENT);
  EXPECT_EQ(kelbo_set_field_text(nullptr, "5"), KELBO_INVALID_ARGUMENT);
  EXPECT_EQ(kelbo_factor(nullptr, c, 2, h.r), KELBO_INVALID_ARGUMENT);
  EXPECT_EQ(kelbo_factor_text(nullptr, "x", h.r), KELBO_INVALID_ARGUMENT);
  EXPECT_EQ(kelbo_is_irreducible(nullptr, c, 2, &answer), KELBO_INVALID_ARGUMENT);
  EXPECT_EQ(kelbo_parse(nullptr, "x", &parsed, &n), KELBO_INVALID_ARGUMENT);
  EXPECT_EQ(kelbo_field(nullptr), 0u);
  EXPECT_STREQ(kelbo_message(nullptr), "");

  EXPECT_EQ(kelbo_set_field_text(h.f, nullptr), KELBO_INVALID_ARGUMENT);
  EXPECT_NE(std::string(kelbo_message(h.f)), "");
  // With a field in force, the refusals below come from the null arguments and not from a missing
  // field.
  ASSERT_EQ(kelbo_set_field(h.f, 5), KELBO_OK);
  EXPECT_EQ(kelbo_factor(h.f, nullptr, 2, h.r), KELBO_INVALID_ARGUMENT);
  EXPECT_EQ(kelbo_factor(h.f, nullptr, 0, h.r), KELBO_OK);  // no coefficients: zero
  EXPECT_EQ(kelbo_factor(h.f, c, 2, nullptr), KELBO_INVALID_ARGUMENT);
  EXPECT_EQ(kelbo_factor_text(h.f, nullptr, h.r), KELBO_INVALID_ARGUMENT);
  EXPECT_EQ(kelbo_factor_text(h.f, "x", nullptr), KELBO_INVALID_ARGUMENT);
  EXPECT_EQ(kelbo_is_irreducible(h.f, c, 2, nullptr), KELBO_INVALID_ARGUMENT);
  EXPECT_EQ(kelbo_parse(h.f, nullptr, &parsed, &n), KELBO_INVALID_ARGUMENT);
  EXPECT_EQ(kelbo_parse(h.f, "x", nullptr, &n), KELBO_INVALID_ARGUMENT);
  EXPECT_EQ(kelbo_parse(h.f, "x", &parsed, nullptr), KELBO_INVALID_ARGUMENT);
  EXPECT_EQ(kelbo_format(nullptr, nullptr, 0, nullptr), KELBO_INVALID_ARGUMENT);
  char buffer[4];
  // A null buffer is accepted only together with size 0, the form that asks for the length.
  EXPECT_EQ(kelbo_format(h.r, nullptr, sizeof buffer, nullptr), KELBO_INVALID_ARGUMENT);
  EXPECT_EQ(kelbo_result_count(nullptr), 0u);
  EXPECT_EQ(kelbo_result_leading(nullptr), 0u);
  EXPECT_EQ(kelbo_result_coefficients(h.r, 99), nullptr);
  EXPECT_EQ(kelbo_result_degree(h.r, 99), 0u);
  EXPECT_EQ(kelbo_result_multiplicity(nullptr, 0), 0u);
  kelbo_factorizer_free(nullptr);
  kelbo_result_free(nullptr);
  kelbo_free(nullptr);
}

TEST(CApi, ThreadCounts) {
  for (unsigned t : {0u, 1025u}) {
    // A non-null starting value, never dereferenced, shows that a refused call resets the handle
    // to null.
    kelbo_factorizer* f = reinterpret_cast<kelbo_factorizer*>(&t);
    EXPECT_EQ(kelbo_factorizer_new(t, &f), KELBO_INVALID_ARGUMENT);
    EXPECT_EQ(f, nullptr);
  }
  Handles h(8);
  ASSERT_EQ(kelbo_set_field(h.f, 101), KELBO_OK);
  ASSERT_EQ(kelbo_factor_text(h.f, "x^2 - 1", h.r), KELBO_OK);
  // Modulo 101 the root 1 gives the factor x - 1, printed as x+100.
  EXPECT_EQ(formatted(h.r), "(x+1) (x+100)\n");
}

// Every status has its own description; anything else is unknown.
TEST(CApi, StatusTexts) {
  std::set<std::string> seen;
  for (int s = KELBO_OK; s <= KELBO_NO_RESULT; ++s) {
    const std::string text = kelbo_status_text(s);
    EXPECT_FALSE(text.empty());
    EXPECT_NE(text, "unknown status") << s;
    EXPECT_TRUE(seen.insert(text).second) << s;
  }
  EXPECT_STREQ(kelbo_status_text(-1), "unknown status");
  EXPECT_STREQ(kelbo_status_text(KELBO_NO_RESULT + 1), "unknown status");
}

// The contract of the calls, one row each: the status and the message a
// call leaves.
TEST(CApi, Contract) {
  Handles h;
  std::uint32_t* parsed = nullptr;
  std::size_t n = 0;
  const std::int64_t minus_one[] = {-1, 1};  // x - 1
  const std::int64_t huge[] = {INT64_MIN, INT64_MAX, 1};
  uint32_t degree = 7, multiplicity = 7;
  const uint32_t* coefficients = nullptr;
  const struct Row {
    const char* what;
    std::function<int()> call;
    int status;
    const char* message;  // null: not checked
  } rows[] = {
      {"a negative field is no number", [&] { return kelbo_set_field(h.f, -7); }, KELBO_FIELD_UNREADABLE,
       "Error parsing size of finite field '-7'!\n"},
      {"a field past 32 bits", [&] { return kelbo_set_field(h.f, 4294967311ll); }, KELBO_FIELD_TOO_LARGE,
       "Finite field with 4294967311 elements is too large!\n"},
      {"GF(5)", [&] { return kelbo_set_field(h.f, 5); }, KELBO_OK, ""},
      {"a fresh result holds none", [&] { return kelbo_result_factor(h.r, 0, &degree, nullptr, nullptr); },
       KELBO_NO_RESULT, ""},
      {"signed coefficients taken exactly", [&] { return kelbo_factor_i64(h.f, minus_one, 2, h.r); }, KELBO_OK, ""},
      {"its factor x + 4", [&] {
         const int st = kelbo_result_factor(h.r, 0, &degree, &multiplicity, &coefficients);
         return st == KELBO_OK && degree == 1 && multiplicity == 1 && coefficients[0] == 4 ? st : -1;
       }, KELBO_OK, ""},
      {"an index out of range", [&] { return kelbo_result_factor(h.r, 1, &degree, nullptr, nullptr); },
       KELBO_INVALID_ARGUMENT, ""},
      {"extreme signed coefficients", [&] { return kelbo_factor_i64(h.f, huge, 3, h.r); }, KELBO_OK, ""},
      {"a refused text", [&] { return kelbo_factor_text(h.f, "y", h.r); }, KELBO_SYNTAX,
       "Cannot parse coefficient 'y'!\n"},
      {"its result refuses to be read", [&] { return kelbo_result_factor(h.r, 0, &degree, nullptr, nullptr); },
       KELBO_NO_RESULT, nullptr},
      {"and to be formatted", [&] { return kelbo_format(h.r, nullptr, 0, &n); }, KELBO_NO_RESULT, nullptr},
      {"the count's place named", [&] { return kelbo_parse(h.f, "x", &parsed, nullptr); }, KELBO_INVALID_ARGUMENT,
       "Invalid argument: the count's place is null!\n"},
      {"the coefficients' place named", [&] { return kelbo_parse(h.f, "x", nullptr, &n); }, KELBO_INVALID_ARGUMENT,
       "Invalid argument: the coefficients' place is null!\n"},
      {"a cancel before a call does not stop it", [&] {
         kelbo_cancel(h.f);
         return kelbo_factor_text(h.f, "x^3+1", h.r);
       }, KELBO_OK, ""},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.call(), r.status) << r.what;
    if (r.message) {
      EXPECT_STREQ(kelbo_message(h.f), r.message) << r.what;
    }
  }
  // x^3 + 1 over GF(5) after the cancel: the whole line.
  EXPECT_EQ(formatted(h.r), "(x+1) (x^2+4x+1)\n");
}

// A handle shared by four threads: each call's message read while the others
// write theirs is one of the messages of the calls, never torn (a data race
// here is what ThreadSanitizer would see).
TEST(CApiWithSeveralThreads, SharedHandleMessages) {
  Handles shared;
  ASSERT_EQ(kelbo_set_field(shared.f, 7), KELBO_OK);
  const std::string bad = "Cannot parse coefficient 'q'!\n";
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      kelbo_result* r = nullptr;
      kelbo_result_new(&r);
      for (int i = 0; i < 200; ++i) {
        const bool fail = (i + t) % 2 == 0;
        const int st = kelbo_factor_text(shared.f, fail ? "q" : "x^4+1", r);
        if (st != (fail ? KELBO_SYNTAX : KELBO_OK)) ++wrong;
        const std::string m = kelbo_message(shared.f);
        if (m != "" && m != bad) ++wrong;
      }
      kelbo_result_free(r);
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

// A call cancelled from another thread while it runs returns
// KELBO_CANCELLED, and the handle then factors as before. A cancel that
// lands before the call has started is dropped by it, so the other thread
// keeps asking until the call returns: under a slow checker the call's start
// may come well after the other thread's first request.
TEST(CApiWithSeveralThreads, CancelStopsTheRunningCall) {
  Handles h;
  ASSERT_EQ(kelbo_set_field(h.f, 65521), KELBO_OK);
  std::mt19937_64 rng(5);
  const Coefficients big = coefficients_of(random_poly(rng, 6000, 65521));
  std::atomic<bool> returned{false};
  std::thread canceller([&] {
    while (!returned) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      kelbo_cancel(h.f);
    }
  });
  const int st = kelbo_factor(h.f, big.data(), big.size(), h.r);
  returned = true;
  canceller.join();
  EXPECT_EQ(st, KELBO_CANCELLED);
  EXPECT_STREQ(kelbo_message(h.f), "Cancelled!\n");
  EXPECT_EQ(kelbo_result_count(h.r), 0u);
  ASSERT_EQ(kelbo_factor_text(h.f, "x^2-1", h.r), KELBO_OK);
  EXPECT_EQ(formatted(h.r), "(x+1) (x+65520)\n");
}

}  // namespace
}  // namespace apitest
