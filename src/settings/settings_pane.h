#pragma once
// The catalogue of the settings window's seven panes, in the sidebar's
// order, with the raw value each is remembered by ("settingsPane"), its
// title, symbol, tint and one-line summary, and whether the live bar
// preview stands above it. Values only.

#include <array>
#include <optional>
#include <string_view>

#include "ui/color.h"

namespace strandle {

enum class SettingsPane { general, appearance, indicators, favorites, tools, permissions, about };

inline constexpr std::array<SettingsPane, 7> kAllSettingsPanes{
    SettingsPane::general,   SettingsPane::appearance, SettingsPane::indicators,
    SettingsPane::favorites, SettingsPane::tools,      SettingsPane::permissions,
    SettingsPane::about};

struct SettingsPaneInfo {
  std::string_view rawValue;
  std::string_view title;
  std::string_view symbol;
  ui::Color tint;
  std::string_view summary;
  bool showsPreview;
};

const SettingsPaneInfo& info(SettingsPane pane);
// The pane of a raw value; none for anything else (letter case counts).
std::optional<SettingsPane> settingsPane(std::string_view rawValue);

// The user default that remembers the selected pane.
inline constexpr const char* kSettingsPaneKey = "settingsPane";
// The pane stored under "settingsPane", General when absent or unknown.
SettingsPane storedSettingsPane();
void storeSettingsPane(SettingsPane pane);

}  // namespace strandle
