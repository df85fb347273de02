/*
 * Loads the look settings from the user defaults while the members are constructed, and gives each
 * one a callback that writes new values back. The read helpers turn missing or unusable values
 * into fallbacks, so construction always ends with a complete look. Tool lists are rebuilt in
 * canonical order both when read and when setTool changes them.
 */
#include "stores/bar_look.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "base/main_thread.h"
#include "platform/platform.h"
#include "platform/preferences.h"
#include "platform/system_info.h"
#include "stores/bar_settings.h"

namespace strandle {

std::string_view rawValue(BarStyle style) {
  return style == BarStyle::island ? "island" : "bar";
}

std::string_view rawValue(GlassKind kind) {
  return kind == GlassKind::regular ? "regular" : "clear";
}

namespace {

platform::UserDefaults lookDefaults() {
  return platform::UserDefaults::standard();
}

bool hasGlassOfItsOwn() {
  return platform::Platform::current().systemInfo().operatingSystemVersion().isAtLeast(26);
}

// Before system version 26 the stored word is ignored but left in place, and the style is the bar.
// From 26 on, anything other than "bar", including no value, means the island.
BarStyle readStyle() {
  if (!hasGlassOfItsOwn()) return BarStyle::bar;
  return lookDefaults().string("style") == std::optional<std::string>("bar") ? BarStyle::bar
                                                                             : BarStyle::island;
}

GlassKind readGlass() {
  return lookDefaults().string("glass") == std::optional<std::string>("regular")
             ? GlassKind::regular
             : GlassKind::clear;
}

// A colour is taken whole or not at all: a wrong count or one bad component gives none instead of
// a partly filled colour.
std::optional<RGBA> readColor(const char* key) {
  const auto array = lookDefaults().array(key);
  if (!array || array->size() != 4) return std::nullopt;
  RGBA color{};
  for (std::size_t i = 0; i < 4; ++i) {
    // Only numbers: text and Booleans are no components, and neither are NaN
    // and the infinities (no colour text nor drawing can take them).
    const auto n = (*array)[i].real();
    if (!n || !std::isfinite(*n)) return std::nullopt;
    color[i] = *n;
  }
  return color;
}

// A missing array or one element that is not a string gives the default four tools. An unknown
// word is merely skipped, so "xcode" beside an unknown word gives xcode and settings, and an empty
// array gives settings alone.
std::vector<BarTool> readTools() {
  const auto array = lookDefaults().array("tools");
  std::vector<BarTool> named;
  if (!array)
    return {BarTool::clipboard, BarTool::screenshot, BarTool::keepAwake, BarTool::settings};
  for (const auto& value : *array) {
    const auto word = value.string();
    if (!word)
      return {BarTool::clipboard, BarTool::screenshot, BarTool::keepAwake, BarTool::settings};
    if (const auto tool = barToolFromRaw(*word)) named.push_back(*tool);
  }
  return BarLook::normalizedTools(named);
}

void writeColor(const char* key, const std::optional<RGBA>& color) {
  if (!color) {
    // Removing the key is how none is stored: the next readColor finds no array and returns none.
    lookDefaults().remove(key);
    return;
  }
  platform::PlistArray array;
  for (const double c : *color) array.emplace_back(c);
  lookDefaults().set(key, std::move(array));
}

}  // namespace

// The fallbacks here apply when a key is absent or unusable. For the blur, a stored 2 becomes 3, a
// stored 40 stays 40, and no number gives 4.5.
BarLook::BarLook()
    : style(readStyle(),
            [](const BarStyle& v) { lookDefaults().set("style", std::string(rawValue(v))); }),
      glass(readGlass(),
            [](const GlassKind& v) { lookDefaults().set("glass", std::string(rawValue(v))); }),
      // Each number as stored, also past what the settings window offers
      // (the bars hold it to what they can draw); only a blur below 3 is
      // raised to 3.
      glassBlur(std::max(BarSettings::storedNumber("glassBlur").value_or(4.5), 3.0),
                [](const double& v) { lookDefaults().set("glassBlur", v); }),
      islandRoundness(BarSettings::storedNumber("islandRoundness").value_or(0.68),
                      [](const double& v) { lookDefaults().set("islandRoundness", v); }),
      islandInset(BarSettings::storedNumber("islandInset").value_or(0),
                  [](const double& v) { lookDefaults().set("islandInset", v); }),
      islandPadding(BarSettings::storedNumber("islandPadding").value_or(14),
                    [](const double& v) { lookDefaults().set("islandPadding", v); }),
      dotColor(readColor("dotColorRGBA"),
               [](const std::optional<RGBA>& v) { writeColor("dotColorRGBA", v); }),
      dotGray(readColor("dotGrayRGBA"),
              [](const std::optional<RGBA>& v) { writeColor("dotGrayRGBA", v); }),
      tools(readTools(),
            [](const std::vector<BarTool>& v) {
              platform::PlistArray words;
              // Stored as words, which readTools turns back into tools through barToolFromRaw.
              for (const BarTool tool : v) words.emplace_back(std::string(rawValue(tool)));
              lookDefaults().set("tools", std::move(words));
            }),
      showsTrash(lookDefaults().boolean("showsTrash").value_or(true),
                 [](const bool& v) { lookDefaults().set("showsTrash", v); }) {
  expectMainThread("BarLook.init");
}

std::vector<BarTool> BarLook::normalizedTools(const std::vector<BarTool>& tools) {
  expectMainThread("BarLook.normalizedTools");
  std::vector<BarTool> out;
  // Walking the canonical list instead of the input sets the order and drops repeats: settings,
  // clipboard, clipboard becomes clipboard, settings.
  for (const BarTool tool : kAllBarTools)
    if (tool == BarTool::settings || std::find(tools.begin(), tools.end(), tool) != tools.end())
      out.push_back(tool);
  return out;
}

void BarLook::setTool(BarTool tool, bool isOn) {
  if (tool == BarTool::settings) return;
  std::set<BarTool> set(tools->begin(), tools->end());
  if (isOn)
    set.insert(tool);
  else
    set.erase(tool);
  // Rebuilt in canonical order and handed over in one call, so one change means one write.
  // Settings is not added here; it stays because the current list holds it.
  std::vector<BarTool> next;
  for (const BarTool t : kAllBarTools)
    if (set.count(t)) next.push_back(t);
  tools.set(std::move(next));
}

}  // namespace strandle
