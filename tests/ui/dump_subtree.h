#pragma once
// Picks one node and everything under it out of a layout dump, so that a
// test of a panel compares the part it is about as a whole.

#include <cstdio>
#include <string>
#include <string_view>

namespace ui {

// The first line that holds `marker` and the lines under it (indented
// deeper), shifted left so that the picked line starts the text. Empty when
// no line holds `marker`.
inline std::string dumpSubtree(std::string_view dump, std::string_view marker) {
  std::string out;
  std::size_t depth = std::string_view::npos;
  while (!dump.empty()) {
    const std::size_t end = dump.find('\n');
    const std::string_view line = dump.substr(0, end);
    dump = end == std::string_view::npos ? std::string_view() : dump.substr(end + 1);
    const std::size_t indent = line.find_first_not_of(' ');
    if (depth == std::string_view::npos) {
      if (line.find(marker) == std::string_view::npos) continue;
      depth = indent;
    } else if (indent == std::string_view::npos || indent <= depth) {
      break;
    }
    out.append(line.substr(depth));
    out += '\n';
  }
  return out;
}

// The lines of a dump whose frame reaches past `width` × `height` from the
// origin (what a window of that size would cut off).
inline std::string framesOutside(std::string_view dump, double width, double height) {
  std::string out;
  while (!dump.empty()) {
    const std::size_t end = dump.find('\n');
    const std::string line(dump.substr(0, end));
    dump = end == std::string_view::npos ? std::string_view() : dump.substr(end + 1);
    const std::size_t open = line.find('[');
    double x = 0, y = 0, w = 0, h = 0;
    if (open == std::string::npos ||
        std::sscanf(line.c_str() + open, "[%lf, %lf, %lf, %lf]", &x, &y, &w, &h) != 4)
      continue;
    if (x < -0.01 || y < -0.01 || x + w > width + 0.01 || y + h > height + 0.01) out += line + '\n';
  }
  return out;
}

}  // namespace ui
