#pragma once
// The live miniature of the bar above the Appearance, Indicators, Favorites
// and Tools panes: a strip 136 points high of the desktop picture with the
// bar (or island) laid over its bottom edge at the height under edit, drawn
// from the look and the app model on the bar's own glass, and a caption in
// its top-left corner. It shows a fixed sample of the user's content (up to
// four pinned apps, five apps with windows, two background apps, four
// favourite tiles, the Trash and the tools), topped up with system apps'
// icons, and redraws whenever one of the models it reads changes. It keeps
// no state and takes no clicks. Main thread.

#include <vector>

#include "files/favorite_tile.h"
#include "model/dock_item.h"
#include "stores/bar_look.h"
#include "ui/bitmap.h"
#include "ui/view.h"

namespace strandle {

class DockStore;

// The sizes of the miniature, from the real bar's points.
struct PreviewMetrics {
  double scale = 0.2;
  double barHeight = 0;
  double cell = 0;
  double windowAppIcon = 0;
  double largeIcon = 0;

  static constexpr double kLeastScale = 0.2;
  static constexpr double kGreatestScale = 0.62;

  // For a bar `height` points high in a preview `width` points wide.
  static PreviewMetrics make(double height, double width, const BarLook& look,
                             const std::vector<FavoriteTile>& favorites);
  // The width the bar's content takes at full size (before scaling).
  static double naturalWidth(double height, const BarLook& look,
                             const std::vector<FavoriteTile>& favorites);
};

// The first `count` of `icons`, topped up with sample icons from `start` on
// (wrapping round) when there are fewer.
std::vector<ui::Bitmap> toppedUpIcons(std::vector<ui::Bitmap> icons, std::size_t count,
                                      std::size_t start);
// The apps in order, each identifier once (the first stays).
std::vector<DockItem> uniqueApps(const std::vector<DockItem>& apps);

// The dot colours when the look has none.
inline constexpr RGBA kStandardDotColor{0, 155.0 / 255, 254.0 / 255, 1};
inline constexpr RGBA kStandardDotGray{129.0 / 255, 133.0 / 255, 142.0 / 255, 1};

// The caption: "Live · Bar · 72 pt".
std::string previewCaption(BarStyle style, double height);

struct BarPreview {
  static constexpr double kHeight = 136;

  DockStore* store;
  BarLook* look;
  // The bar height under edit, in points.
  double height = 72;

  ui::View body() const;
};

}  // namespace strandle
