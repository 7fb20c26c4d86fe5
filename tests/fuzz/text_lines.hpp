// Line-wise comparison of what the program wrote with what a harness expects.
#pragma once
#include <string>
#include <vector>

namespace fuzzref {

inline std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) break;
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  lines.push_back(text.substr(start));  // the input loop hands this one over too
  return lines;
}

// Every expected line must appear in actual, in order; other lines (stage
// progress) may stand between them.
inline bool lines_in_order(const std::string& expected, const std::string& actual) {
  const std::vector<std::string> want = split_lines(expected);
  const std::vector<std::string> have = split_lines(actual);
  std::size_t j = 0;
  for (const std::string& w : want) {
    if (w.empty()) continue;
    while (j < have.size() && have[j] != w) ++j;
    if (j == have.size()) return false;
    ++j;
  }
  return true;
}

}  // namespace fuzzref
