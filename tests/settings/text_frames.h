#pragma once
// Reads where a text or a labelled view was laid out from a layout dump, for the tests that
// check that a row's texts sit where they should and do not wrap.

#include <cstdio>
#include <optional>
#include <string>

#include "base/geometry.h"

namespace strandle {

// The frame of the first text line of the dump showing exactly `text`.
inline std::optional<base::Rect> textFrame(const std::string& dump, const std::string& text) {
  const auto at = dump.find("] \"" + text + "\"");
  if (at == std::string::npos) return std::nullopt;
  const auto open = dump.rfind("Text [", at);
  if (open == std::string::npos) return std::nullopt;
  double x = 0, y = 0, w = 0, h = 0;
  if (std::sscanf(dump.c_str() + open, "Text [%lf, %lf, %lf, %lf]", &x, &y, &w, &h) != 4)
    return std::nullopt;
  return base::Rect{x, y, w, h};
}

// The frame of the first view of the dump labelled `label`.
inline std::optional<base::Rect> labelledFrame(const std::string& dump, const std::string& label) {
  const auto at = dump.find("] label=\"" + label + "\"");
  if (at == std::string::npos) return std::nullopt;
  const auto open = dump.rfind(" [", at);
  if (open == std::string::npos) return std::nullopt;
  double x = 0, y = 0, w = 0, h = 0;
  if (std::sscanf(dump.c_str() + open, " [%lf, %lf, %lf, %lf]", &x, &y, &w, &h) != 4)
    return std::nullopt;
  return base::Rect{x, y, w, h};
}

}  // namespace strandle
