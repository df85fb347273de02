#pragma once
// The program's two modes and the small tools that can sit on the bar, with
// the strings they are stored as in the user defaults ("mode", "tools").
// Making either from a string that names none of its cases gives nothing, so
// a stored word from elsewhere never becomes a mode or a tool.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace strandle {

enum class BarMode {
  morvane,     // the program's bars are shown, the system Dock sits under them
  systemDock,  // the bars are hidden, the system Dock is back as the user had it
};

std::string_view rawValue(BarMode mode);
std::optional<BarMode> barModeFromRaw(std::string_view raw);

// In the canonical order of tools on the bar and in the settings.
enum class BarTool { widgets, clipboard, screenshot, xcode, keepAwake, settings };

inline constexpr std::array<BarTool, 6> kAllBarTools = {BarTool::widgets,    BarTool::clipboard,
                                                        BarTool::screenshot, BarTool::xcode,
                                                        BarTool::keepAwake,  BarTool::settings};

std::string_view rawValue(BarTool tool);
std::optional<BarTool> barToolFromRaw(std::string_view raw);

}  // namespace strandle
