// The symbol names the views use, each mapped onto the closest glyph of the
// icon font. Plain data, apart from the text drawing, so that readers of
// scenarios can check a name without loading any font.

#include <map>

#include "ui/text.h"

namespace ui {

// Looks a name up in a fixed table and hands back the code point to draw, or nothing when the name
// isn't listed. The table is built on the first call and only read afterwards, and its keys view
// string literals, so they stay valid for the whole run. Several names may share one glyph ("doc"
// and "doc.fill" both give 0xe24d), so a code point can't be turned back into a name. Code points
// must stay at or below 0xffff, because `utf8` in text.cpp writes three bytes at most: 0xe2c7
// becomes EE 8B 87.
std::optional<char32_t> symbolCodepoint(std::string_view name) {
  // Symbol names the views use, each onto the closest Material icon.
  static const std::map<std::string_view, char32_t> kSymbols = {
      {"accessibility", 0xe84e},
      {"app.badge.checkmark", 0xe86c},
      {"arrow.counterclockwise", 0xe5d5},
      {"arrow.down", 0xe5db},
      {"arrow.down.circle", 0xf090},
      {"arrow.up", 0xe5d8},
      {"arrow.up.arrow.down", 0xe8d5},
      {"arrow.up.forward", 0xe89e},
      {"bookmark.fill", 0xe866},
      {"calendar", 0xe935},
      {"camera", 0xe412},
      {"camera.viewfinder", 0xe3c2},
      {"checkmark", 0xe5ca},
      {"checkmark.circle.fill", 0xe86c},
      {"chevron.down", 0xe5cf},
      {"chevron.left.forwardslash.chevron.right", 0xe86f},
      {"chevron.right", 0xe5cc},
      {"cup.and.heat.waves.fill", 0xe541},
      {"cup.and.saucer", 0xe541},
      {"cup.and.saucer.fill", 0xe541},
      {"diamond.fill", 0xead5},
      {"doc", 0xe24d},
      {"doc.fill", 0xe24d},
      {"doc.on.clipboard", 0xe14f},
      {"doc.on.doc", 0xe14d},
      {"dock.rectangle", 0xe30e},
      {"ellipsis", 0xe5d3},
      {"envelope", 0xe158},
      {"envelope.fill", 0xe158},
      {"display", 0xe30c},
      {"exclamationmark.circle.fill", 0xe000},
      {"exclamationmark.triangle.fill", 0xe002},
      {"eye.slash", 0xe8f5},
      {"folder", 0xe2c7},
      {"folder.fill", 0xe2c7},
      {"gearshape", 0xe8b8},
      {"gearshape.fill", 0xe8b8},
      {"globe", 0xe80b},
      {"hammer", 0xe869},
      {"hammer.fill", 0xe869},
      {"hand.raised.fill", 0xe764},
      {"hourglass", 0xe88b},
      {"house", 0xe88a},
      {"info", 0xe88e},
      {"info.circle", 0xe88e},
      {"infinity", 0xeb3d},
      {"laptopcomputer", 0xe31e},
      {"lightbulb.fill", 0xe0f0},
      {"list.bullet", 0xe896},
      {"list.clipboard", 0xe14f},
      {"magnifyingglass", 0xe8b6},
      {"message", 0xe0c9},
      {"minus", 0xe15b},
      {"music.note", 0xe405},
      {"note.text", 0xe873},
      {"paintbrush.fill", 0xe3ae},
      {"photo", 0xe410},
      {"pin.fill", 0xf10d},
      {"plus", 0xe145},
      {"power", 0xe8ac},
      {"questionmark", 0xe8fd},
      {"questionmark.circle", 0xe887},
      {"rectangle.dashed.badge.record", 0xe3c6},
      {"rectangle.inset.filled", 0xe3c6},
      {"rectangle.slash", 0xe14b},
      {"smallcircle.filled.circle", 0xe837},
      {"sparkles.tv", 0xe333},
      {"square.and.arrow.up", 0xe6b8},
      {"square.grid.2x2", 0xe9b0},
      {"star.fill", 0xe838},
      {"tag", 0xe892},
      {"terminal", 0xeb8e},
      {"trash", 0xe872},
      {"trash.fill", 0xe872},
      {"widget.small", 0xe1bd},
      {"wrench.and.screwdriver.fill", 0xf10b},
      {"xmark", 0xe5cd},
  };
  // The whole name must match, case included, and no variant stands in for another: "star.fill"
  // gives 0xe838, while "star" finds nothing.
  if (auto it = kSymbols.find(name); it != kSymbols.end()) return it->second;
  // An unlisted or empty name ends here, which leaves the substitute to the caller:
  // `prepareSymbolFont`, for one, takes a question mark when "folder" has no entry.
  return std::nullopt;
}

}  // namespace ui
