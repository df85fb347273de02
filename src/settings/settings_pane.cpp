/*
 * Holds the table of settings panes and translates between a pane, its table row and the raw
 * string kept in the user defaults. Storing goes through `info`, reading back through
 * `settingsPane`. Both use the same raw values, so renaming one makes a choice stored under the
 * old name unknown.
 */
#include "settings/settings_pane.h"

#include <string>

#include "platform/preferences.h"

namespace strandle {

namespace {

// The platform's named colours that have no constant in the ui kit.
constexpr ui::Color kTeal = ui::Color::rgb(0.188, 0.690, 0.780);
constexpr ui::Color kCyan = ui::Color::rgb(0.196, 0.678, 0.902);
constexpr ui::Color kIndigo = ui::Color::rgb(0.345, 0.337, 0.839);

// The rows follow the order of the enumerators, because `info` uses the enum's value as the index:
// `tools` is 4 and finds the fifth row. A new pane needs its enumerator, its row here and its
// place in `kAllSettingsPanes`.
const std::array<SettingsPaneInfo, 7> kInfo{{
    {"general", "General", "gearshape.fill", ui::Color::gray(),
     "How Strandle starts and what it shows.", false},
    {"appearance", "Appearance", "paintbrush.fill", ui::Color::blue(),
     "The bar's style, shape, glass and size.", true},
    {"indicators", "Indicators", "smallcircle.filled.circle", kTeal, "The dots under Window Apps.",
     true},
    {"favorites", "Favorites", "folder.fill", kCyan,
     "The files and folders kept on the bar, and the Trash.", true},
    {"tools", "Tools", "wrench.and.screwdriver.fill", ui::Color::orange(),
     "Which small tools sit at the end of the bar, and how they work.", true},
    {"permissions", "Permissions", "hand.raised.fill", kIndigo,
     "What Strandle needs from macOS to work.", false},
    {"about", "About", "info", ui::Color::gray(), "The version, and what Strandle is doing now.",
     false},
}};

}  // namespace

const SettingsPaneInfo& info(SettingsPane pane) {
  // The index is not checked, so `pane` must be a real enumerator. The reference points into a
  // static table, and views may keep it.
  return kInfo[static_cast<std::size_t>(pane)];
}

std::optional<SettingsPane> settingsPane(std::string_view rawValue) {
  for (const SettingsPane pane : kAllSettingsPanes)
    if (info(pane).rawValue == rawValue) return pane;
  return std::nullopt;
}

SettingsPane storedSettingsPane() {
  const auto stored = platform::UserDefaults::standard().string(kSettingsPaneKey);
  return stored ? settingsPane(*stored).value_or(SettingsPane::general) : SettingsPane::general;
}

void storeSettingsPane(SettingsPane pane) {
  platform::UserDefaults::standard().set(kSettingsPaneKey, std::string(info(pane).rawValue));
}

}  // namespace strandle
