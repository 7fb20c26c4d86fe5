// Every example case of tests/cases: "gf P" and the text on standard input, in
// the case's mode; both streams byte for byte and exit status 0. One test per
// case, named mode_id.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "jsonl.hpp"
#include "kelbo_rows.hpp"

namespace e2e {
namespace {

struct CaseMode {
  const char* mode;
  std::vector<std::string> args;
  bool field_note;  // "-v" and "-vv" print "Using GF(P)\n" for the gf line
};

const CaseMode kCaseModes[] = {
    {"plain", {}, false},
    {"fft", {"--fft"}, false},
    {"v", {"-v"}, true},
    {"vv", {"-vv"}, true},
};

struct Loaded {
  std::vector<Row> rows;
  std::vector<std::string> problems;  // reported by the LoadedEveryCase test
};

const Loaded& loaded() {
  static const Loaded all = [] {
    Loaded l;
    std::set<std::string> names;
    for (const CaseMode& file : kCaseModes) {
      const std::string path = std::string(KELBO_TEST_DATA) + "/cases/factor-" + file.mode + ".jsonl";
      std::vector<JsonObject> objects;
      std::string error;
      if (!read_jsonl(path, objects, error)) {
        l.problems.push_back(error);
        continue;
      }
      if (objects.empty()) l.problems.push_back(path + ": no cases");
      for (const JsonObject& o : objects) {
        bool complete = true;
        for (const char* key : {"id", "mode", "p", "text", "out", "err"}) {
          if (o.count(key)) continue;
          l.problems.push_back(path + ": a case has no \"" + key + "\"");
          complete = false;
        }
        if (!complete) continue;
        if (o.at("mode") != file.mode) l.problems.push_back(path + ": case " + o.at("id") + " has mode " + o.at("mode"));
        Row row;
        // Two ids that differ only in punctuation get a number after the second.
        const std::string base = sanitized(std::string(file.mode) + "_" + o.at("id"));
        row.name = base;
        for (int k = 2; !names.insert(row.name).second; ++k) row.name = base + "_" + std::to_string(k);
        row.args = file.args;
        row.input = "gf " + o.at("p") + "\n" + o.at("text") + "\n";
        row.out = o.at("out");
        row.err = (file.field_note ? "Using GF(" + o.at("p") + ")\n" : std::string()) + o.at("err");
        l.rows.push_back(std::move(row));
      }
    }
    return l;
  }();
  return all;
}

TEST(CaseFiles, LoadedEveryCase) {
  for (const std::string& p : loaded().problems) ADD_FAILURE() << p;
  EXPECT_GT(loaded().rows.size(), 0u);
}

KELBO_ROW_SUITE(ExampleCase, loaded().rows);

}  // namespace
}  // namespace e2e
