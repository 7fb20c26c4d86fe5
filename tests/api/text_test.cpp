// The text side of the interface: parse() with the program's syntax, the
// refusals with the program's messages (fields, texts, degrees whose memory
// would not fit), the result line of hand-made results, and the arguments a
// Factorizer refuses.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <climits>

#include "api_check.hpp"
#include "refusal_cases.hpp"

namespace apitest {
namespace {

struct Parsed {
  const char* name;
  std::uint32_t p;
  const char* text;
  Coefficients c;  // lowest first, trimmed
};

void PrintTo(const Parsed& k, std::ostream* os) { *os << k.name; }

const Parsed kParsed[] = {
    {"readme_example", 5, "3x^4 + 2 x ^ 5 + 3 - 1 x", {3, 4, 0, 0, 3, 2}},
    {"zero", 7, "0", {}},
    {"zero_term", 7, "x + 0x", {}},
    {"top_replaced_by_zero", 7, "x ^ 2 + 0 x ^ 2", {}},
    {"later_term_replaces", 7, "3x + 5x + 1", {1, 5}},
    {"negative_constant", 7, "-1", {6}},
    {"capital_x", 11, "X^3 - X", {0, 10, 0, 1}},
    {"long_coefficient", 101, "12345678901234567890123x", {0, 22}},
    {"coefficient_multiple_of_p", 13, "26x^2 + 13x + 14", {1}},
    {"tabs", 3, "\t2x^2\t-\tx", {0, 2, 2}},
    {"gf2_later_term_replaces", 2, "x^3 + x^3 + x + 1", {1, 1, 0, 1}},
    {"largest_prime", 2147483647u, "-x^2 + 4294967295", {1, 0, 2147483646u}},
};

class ParseText : public testing::TestWithParam<Parsed> {};

TEST_P(ParseText, Coefficients) {
  const Parsed& k = GetParam();
  const kelbo::PrimeField field(k.p);
  EXPECT_EQ(kelbo::parse(field, k.text), k.c);
  kelbo::Factorizer kept(field);
  EXPECT_EQ(kept.parse(k.text), k.c);
}

INSTANTIATE_TEST_SUITE_P(Api, ParseText, testing::ValuesIn(kParsed),
                         [](const testing::TestParamInfo<Parsed>& i) { return std::string(i.param.name); });

// A text without a term, which the program skips, is refused as an empty
// term is.
TEST(ParseText, NoTermRefused) {
  for (const char* text : {"", " ", "\t \r"}) {
    try {
      kelbo::parse(kelbo::PrimeField(5), text);
      ADD_FAILURE() << "'" << text << "' parsed";
    } catch (const kelbo::Error& e) {
      EXPECT_EQ(e.status(), kelbo::Status::syntax);
      EXPECT_STREQ(e.what(), "Cannot parse coefficient ''!\n");
    }
  }
}

// A text ends at a NUL, as a line does for the program.
TEST(ParseText, StopsAtNul) {
  const std::string text("x + 1\0 + y", 10);
  EXPECT_EQ(kelbo::parse(kelbo::PrimeField(5), text), (Coefficients{1, 1}));
}

// Every refusal with its status and the program's message, from the field
// value, from a Factorizer and from the one-off calls.
class Refused : public testing::TestWithParam<Refusal> {};

TEST_P(Refused, StatusAndMessage) {
  const Refusal& r = GetParam();
  try {
    const kelbo::PrimeField field = kelbo::PrimeField::from_text(r.field);
    ASSERT_FALSE(r.text.empty()) << "the field was taken";
    try {
      kelbo::parse(field, r.text);
      ADD_FAILURE() << "parse took the text";
    } catch (const kelbo::Error& e) {
      EXPECT_EQ(e.status(), r.status);
      EXPECT_EQ(std::string(e.what()), r.message);
    }
    kelbo::Factorizer kept(field);
    try {
      kept.parse(r.text);
      ADD_FAILURE() << "Factorizer::parse took the text";
    } catch (const kelbo::Error& e) {
      EXPECT_EQ(e.status(), r.status);
      EXPECT_EQ(std::string(e.what()), r.message);
    }
  } catch (const kelbo::Error& e) {
    ASSERT_TRUE(r.text.empty()) << "the field was refused: " << e.what();
    EXPECT_EQ(e.status(), r.status);
    EXPECT_EQ(std::string(e.what()), r.message);
  }
}

INSTANTIATE_TEST_SUITE_P(Api, Refused, testing::ValuesIn(refusals()),
                         [](const testing::TestParamInfo<Refusal>& i) { return i.param.name; });

// Fields made from numbers: what the program takes and what it refuses, past
// 32 bits too.
TEST(PrimeField, FromNumbers) {
  for (std::uint64_t p : {2ull, 3ull, 65521ull, 2147483647ull}) EXPECT_EQ(kelbo::PrimeField(p).prime(), p);
  struct Bad {
    std::uint64_t p;
    kelbo::Status status;
    const char* message;
  };
  const Bad bad[] = {
      {0, kelbo::Status::field_not_prime, "Unsupported nonprimal finite field size 0!\n"},
      {4, kelbo::Status::field_not_prime, "Unsupported nonprimal finite field size 4!\n"},
      {2147483649ull, kelbo::Status::field_too_large, "Finite field with 2147483649 elements is too large!\n"},
      {4294967311ull, kelbo::Status::field_too_large, "Finite field with 4294967311 elements is too large!\n"},
      {UINT64_MAX, kelbo::Status::field_too_large, "Finite field with 18446744073709551615 elements is too large!\n"},
  };
  for (const Bad& b : bad) {
    try {
      kelbo::PrimeField f(b.p);
      ADD_FAILURE() << b.p << " was taken";
    } catch (const kelbo::Error& e) {
      EXPECT_EQ(e.status(), b.status) << b.p;
      EXPECT_STREQ(e.what(), b.message);
    }
  }
  EXPECT_EQ(kelbo::PrimeField::from_text(" +0007 and more").prime(), 7u);
}

// Coefficients whose degree needs more memory than any machine has: refused
// with the program's message before anything is allocated for them. The
// coefficients are an untouched mapping, all zero but the top one, so the
// test itself costs a page.
TEST(Refused, DegreeOfCoefficients) {
  const std::size_t n = std::size_t{1} << 30;  // degree 2^30 - 1
  void* map = mmap(nullptr, n * sizeof(std::uint32_t), PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (map == MAP_FAILED) GTEST_SKIP() << "no room for the mapping";
  std::uint32_t* c = static_cast<std::uint32_t*>(map);
  c[n - 1] = 3;
  const std::span<const std::uint32_t> huge(c, n);
  const std::string message = "Degree 1073741823 needs more memory than this machine has!\n";
  const kelbo::PrimeField field(65521);
  kelbo::Factorizer kept(field);
  for (int call = 0; call < 3; ++call) {
    try {
      if (call == 0) kelbo::factor(field, huge);
      if (call == 1) kept.factor(huge);
      if (call == 2) kept.is_irreducible(huge);
      ADD_FAILURE() << "call " << call << " took the degree";
    } catch (const kelbo::Error& e) {
      EXPECT_EQ(e.status(), kelbo::Status::degree_too_large);
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
  munmap(map, n * sizeof(std::uint32_t));
}

TEST(Factorizer, RefusesThreadCounts) {
  const kelbo::PrimeField field(5);
  for (unsigned t : {0u, 1025u, UINT_MAX}) {
    try {
      kelbo::Factorizer f(field, t);
      ADD_FAILURE() << t << " threads taken";
    } catch (const kelbo::Error& e) {
      EXPECT_EQ(e.status(), kelbo::Status::invalid_argument);
      EXPECT_EQ(std::string(e.what()), "Thread count " + std::to_string(t) + " is out of range (1 to 1024)!\n");
    }
  }
  EXPECT_EQ(kelbo::Factorizer(field, 1024).threads(), 1024u);
}

TEST(Factorizer, MovedFromRefusesCalls) {
  kelbo::Factorizer a{kelbo::PrimeField(5)};
  kelbo::Factorizer b = std::move(a);
  EXPECT_EQ(b.factor(Coefficients{1, 1}).factors.size(), 1u);
  try {
    a.factor(Coefficients{1, 1});
    ADD_FAILURE() << "the moved-from Factorizer factored";
  } catch (const kelbo::Error& e) {
    EXPECT_EQ(e.status(), kelbo::Status::invalid_argument);
  }
  a = std::move(b);
  EXPECT_EQ(a.field().prime(), 5u);
}

// The result line of results made by hand: constants, the leading
// coefficient, zero coefficients inside a factor, multiplicities, the largest
// values.
TEST(Format, HandMadeResults) {
  struct Line {
    kelbo::Factorization r;
    const char* line;
  };
  const Line lines[] = {
      {{0, {}}, "0\n"},
      {{1, {}}, "1\n"},
      {{4294967295u, {}}, "4294967295\n"},
      {{1, {{{0, 1}, 1}}}, "(x)\n"},
      {{1, {{{0, 1}, 49}}}, "(x)^49\n"},
      {{3, {{{2, 1}, 1}, {{3, 0, 1}, 2}}}, "3 (x+2) (x^2+3)^2\n"},
      {{1, {{{1, 0, 0, 1}, 1}, {{0, 5, 0, 1}, 10}}}, "(x^3+1) (x^3+5x)^10\n"},
      {{2147483646u, {{{2147483646u, 2147483646u, 1}, 4294967295u}}},
       "2147483646 (x^2+2147483646x+2147483646)^4294967295\n"},
  };
  for (const Line& l : lines) EXPECT_EQ(kelbo::format(l.r), l.line);
  try {
    kelbo::format(kelbo::Factorization{1, {kelbo::Factor{{}, 1}}});
    ADD_FAILURE() << "a factor without coefficients was formatted";
  } catch (const kelbo::Error& e) {
    EXPECT_EQ(e.status(), kelbo::Status::invalid_argument);
  }
}

}  // namespace
}  // namespace apitest
