/*
 * Turns lines of text into maps from key to value text with a hand-written recursive descent
 * reader. One cursor moves over one line; each parsing step either consumes what it expects and
 * returns true, or records a message with the cursor's position and returns false, which its
 * callers pass straight up. The file reader runs this once per non-blank line, puts the path and
 * line number before the message, and stops at the first bad line.
 */
#include "jsonl.hpp"

#include <fstream>

namespace e2e {
namespace {

class Reader {
 public:
  explicit Reader(const std::string& text) : s_(text) {}

  // The empty object is dealt with before the loop, so a key must follow each comma and {"a":1,}
  // is refused. On failure out keeps the members read so far.
  bool object(JsonObject& out) {
    out.clear();
    blanks();
    if (!take('{')) return fail("expected '{'");
    blanks();
    if (take('}')) return end();
    for (;;) {
      std::string key, value;
      blanks();
      if (!string(key)) return false;
      blanks();
      if (!take(':')) return fail("expected ':'");
      blanks();
      if (peek() == '"') {
        if (!string(value)) return false;
      } else if (!number(value)) {
        return false;
      }
      // This test must come before emplace, which would quietly keep the first value of a repeated
      // key.
      if (out.count(key)) return fail("duplicate key \"" + key + "\"");
      out.emplace(std::move(key), std::move(value));
      blanks();
      if (take(',')) continue;
      if (take('}')) return end();
      return fail("expected ',' or '}'");
    }
  }

  const std::string& error() const { return error_; }

 private:
  // The '\0' returned at the end is no quote, digit or sign, so hex4 and number stop there without
  // a bounds check of their own.
  char peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
  bool at_end() const { return i_ >= s_.size(); }
  bool take(char c) {
    if (at_end() || s_[i_] != c) return false;
    ++i_;
    return true;
  }
  void blanks() {
    while (!at_end() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n')) ++i_;
  }
  // Returns false so that a caller can report and give up in one statement. The cursor must still
  // stand on the offending byte, as its position goes into the message.
  bool fail(const std::string& why) {
    error_ = why + " at byte " + std::to_string(i_);
    return false;
  }
  bool end() {
    blanks();
    return at_end() ? true : fail("text after the object");
  }

  bool hex4(unsigned& v) {
    v = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = peek();
      unsigned d;
      if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
      else return fail("expected four hex digits after \\u");
      v = v * 16 + d;
      ++i_;
    }
    return true;
  }

  // Appends one code point as one to four bytes. For 0xE9 the second branch gives 0xC0 | 3 = 0xC3,
  // then 0x80 | 0x29 = 0xA9.
  static void utf8(unsigned cp, std::string& out) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  bool string(std::string& out) {
    if (!take('"')) return fail("expected '\"'");
    for (;;) {
      if (at_end()) return fail("unterminated string");
      const char c = s_[i_++];
      if (c == '"') return true;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_end()) return fail("unterminated escape");
      const char e = s_[i_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned cp;
          if (!hex4(cp)) return false;
          if (cp >= 0xD800 && cp < 0xDC00) {  // high surrogate: a low one must follow
            unsigned low;
            // The order matters: low has a value only once hex4 has succeeded.
            if (!take('\\') || !take('u') || !hex4(low) || low < 0xDC00 || low >= 0xE000)
              return fail("unpaired surrogate");
            // Each half carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          utf8(cp, out);
          break;
        }
        default:
          // Steps back onto the escape letter, so that the message gives its offset and not that
          // of the byte after it.
          --i_;
          return fail(std::string("unknown escape \\") + e);
      }
    }
  }

  // Values such as true, null or a nested object fail here at their first byte. The text is not
  // converted, so 1.50 stays "1.50".
  bool number(std::string& out) {
    const std::size_t start = i_;
    if (peek() == '-') ++i_;
    if (!(peek() >= '0' && peek() <= '9')) return fail("expected a string or a number");
    while (!at_end() && std::string("0123456789.eE+-").find(s_[i_]) != std::string::npos) ++i_;
    out = s_.substr(start, i_ - start);
    return true;
  }

  // A reference, not a copy: the text must outlive the reader.
  const std::string& s_;
  std::size_t i_ = 0;
  std::string error_;
};

}  // namespace

bool parse_json_object(const std::string& line, JsonObject& object, std::string& error) {
  Reader r(line);
  if (r.object(object)) return true;
  error = r.error();
  return false;
}

bool read_jsonl(const std::string& path, std::vector<JsonObject>& objects, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open";
    return false;
  }
  std::string line;
  // Blank lines are counted too, so the number in a message is the line's place in the file.
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    JsonObject o;
    std::string why;
    if (!parse_json_object(line, o, why)) {
      error = path + ":" + std::to_string(number) + ": " + why;
      return false;
    }
    // Objects are appended: what the vector held before stays, and so do the lines read before a
    // bad one.
    objects.push_back(std::move(o));
  }
  return true;
}

}  // namespace e2e
