/*
 * Converts modes and tools to their stored words and back. Tool words are written once, in
 * rawValue, and searched for the way back; the mode words appear in both directions and must be
 * kept in step.
 */
#include "stores/bar_mode.h"

namespace strandle {

std::string_view rawValue(BarMode mode) {
  switch (mode) {
    case BarMode::morvane:
      return "morvane";
    case BarMode::systemDock:
      return "systemDock";
  }
  return "morvane";
}

std::optional<BarMode> barModeFromRaw(std::string_view raw) {
  if (raw == "morvane") return BarMode::morvane;
  if (raw == "systemDock") return BarMode::systemDock;
  return std::nullopt;
}

std::string_view rawValue(BarTool tool) {
  switch (tool) {
    case BarTool::widgets:
      return "widgets";
    case BarTool::clipboard:
      return "clipboard";
    case BarTool::screenshot:
      return "screenshot";
    case BarTool::xcode:
      return "xcode";
    case BarTool::keepAwake:
      return "keepAwake";
    case BarTool::settings:
      return "settings";
  }
  return "settings";
}

// The match is exact, including case. A tool left out of kAllBarTools could be stored but not read
// back.
std::optional<BarTool> barToolFromRaw(std::string_view raw) {
  for (const BarTool tool : kAllBarTools)
    if (rawValue(tool) == raw) return tool;
  return std::nullopt;
}

}  // namespace strandle
