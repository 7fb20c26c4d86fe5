// A tiny reader for JSON Lines files of flat objects: every line one object
// whose values are strings or numbers. Strings know the escapes \" \\ \/ \b
// \f \n \r \t and \uXXXX (surrogate pairs too, written out as UTF-8); a
// number is kept as the text it was written with.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace e2e {

using JsonObject = std::map<std::string, std::string>;

// Parses one line holding one object. On failure returns false and says why,
// with the byte offset, in error.
bool parse_json_object(const std::string& line, JsonObject& object, std::string& error);

// Reads every non-blank line of the file at path. On failure returns false and
// names the file and line in error.
bool read_jsonl(const std::string& path, std::vector<JsonObject>& objects, std::string& error);

}  // namespace e2e
