#include <cstring>
#include <vector>

#include "app/commands.hpp"
#include "app/entry.hpp"

namespace kelbo {

// Reads in large blocks but hands over exactly the lines that reading one byte
// at a time would give. The line buffer keeps its capacity from line to line.
void run_input_lines(std::FILE* in) {
  std::vector<char> line;
  std::vector<char> block(1 << 16);
  for (;;) {
    const std::size_t got = std::fread(block.data(), 1, block.size(), in);
    if (got == 0) break;  // end of input or a read error
    const char* p = block.data();
    const char* end = p + got;
    while (p < end) {
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      const char* stop = nl ? nl : end;
      line.insert(line.end(), p, stop);
      if (!nl) break;
      line.push_back('\0');
      run_command(line.data());
      line.clear();
      p = nl + 1;
    }
  }
  line.push_back('\0');
  run_command(line.data());
}

}  // namespace kelbo
