/*
 * Turns one JSON-lines file per mode into test rows, once, on first use. Failures are collected as
 * text instead of thrown, so an unreadable file or incomplete case costs only its own rows and a
 * test can report them all.
 */
#include "example_cases.hpp"

#include <set>

#include "jsonl.hpp"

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

}  // namespace

const ExampleCases& example_cases() {
  static const ExampleCases all = [] {
    ExampleCases l;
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
        // Checks all keys before skipping the case, so each missing one is reported.
        for (const char* key : {"id", "mode", "p", "text", "out", "err"}) {
          if (o.count(key)) continue;
          l.problems.push_back(path + ": a case has no \"" + key + "\"");
          complete = false;
        }
        if (!complete) continue;
        // A wrong mode is reported, but the row is still built with the file's arguments.
        if (o.at("mode") != file.mode) l.problems.push_back(path + ": case " + o.at("id") + " has mode " + o.at("mode"));
        Row row;
        // Two ids that differ only in punctuation get a number after the second.
        const std::string base = sanitized(std::string(file.mode) + "_" + o.at("id"));
        row.name = base;
        // The name set spans all modes; a taken name is retried as base_2, base_3 and so on until
        // insertion succeeds.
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

}  // namespace e2e
