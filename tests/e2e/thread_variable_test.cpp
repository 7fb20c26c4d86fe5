// KELBO_THREADS: a decimal number from 1 to 1024 is taken silently; anything
// else gets one line on standard error at start-up and the default, and the
// run is otherwise what it would have been. --help and option errors are as
// ever, the warning before them.
#include <gtest/gtest.h>

#include <sched.h>

#include <ostream>
#include <string>

#include "kelbo_rows.hpp"
#include "process_runner.hpp"

namespace e2e {
namespace {

// The CPUs of this process's affinity mask, which a child inherits.
unsigned cpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<unsigned>(CPU_COUNT(&set));
}

std::string warning(const std::string& shown) {
  return "kelbo: KELBO_THREADS must be a number from 1 to 1024, not '" + shown + "'; using " +
         std::to_string(cpus()) + "\n";
}

struct ValueRow {
  std::string name;
  std::string value;
  bool taken;
  std::string shown = {};  // as the warning quotes it
};

// Rows print by name (the default would print their bytes, padding included).
void PrintTo(const ValueRow& row, std::ostream* os) { *os << row.name; }

class ThreadVariable : public testing::TestWithParam<ValueRow> {};

TEST_P(ThreadVariable, TakesANumberOrWarnsOnce) {
  const ValueRow& row = GetParam();
  const std::string input = "gf 5\n3x^2+3\nx^4+4\ngf 4\n";
  const ProcessResult r = run_kelbo({}, input, std::chrono::seconds(60), {{"KELBO_THREADS", row.value}});
  EXPECT_TRUE(same_bytes("standard output", "3 (x+2) (x+3)\n(x+1) (x+2) (x+3) (x+4)\n", r.out));
  const std::string err = "Unsupported nonprimal finite field size 4!\n";
  EXPECT_TRUE(same_bytes("standard error", row.taken ? err : warning(row.shown) + err, r.err));
  EXPECT_EQ(r.describe_end(), "exit status 0");
}

INSTANTIATE_TEST_SUITE_P(Values, ThreadVariable,
                         testing::Values(ValueRow{"one", "1", true}, ValueRow{"three", "3", true},
                                         ValueRow{"leading_zero", "08", true}, ValueRow{"largest", "1024", true},
                                         ValueRow{"empty", "", false, ""}, ValueRow{"zero", "0", false, "0"},
                                         ValueRow{"too_many", "1025", false, "1025"},
                                         ValueRow{"plus_sign", "+4", false, "+4"},
                                         ValueRow{"minus_sign", "-4", false, "-4"},
                                         ValueRow{"letters", "four", false, "four"},
                                         ValueRow{"trailing_blank", "4 ", false, "4 "},
                                         ValueRow{"many_digits", "99999999999999999999", false, "99999999999999999999"},
                                         ValueRow{"newline", "2\n3", false, "2?3"},
                                         ValueRow{"long", std::string(50, '7'), false, std::string(40, '7') + "..."}),
                         [](const testing::TestParamInfo<ValueRow>& i) { return i.param.name; });

TEST(ThreadVariable, WarningComesBeforeTheUsageText) {
  const ProcessResult r = run_kelbo({"--help"}, "", std::chrono::seconds(60), {{"KELBO_THREADS", "x"}});
  EXPECT_EQ(r.err, warning("x"));
  EXPECT_EQ(r.out.rfind("Usage: kelbo [OPTIONS] [GFp] [POLYNOMIALS]\n", 0), 0u) << shown(r.out);
  EXPECT_EQ(r.describe_end(), "exit status 0");
}

}  // namespace
}  // namespace e2e
