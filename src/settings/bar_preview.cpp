/*
 * Draws a miniature of the bar from the live dock store, the look and a given height. Each redraw
 * measures the width on offer, has PreviewMetrics turn it into a scale and scaled sizes, and lets
 * Row lay out the icons, with sample icons filling empty places. naturalWidth adds up the
 * full-size width that Row would take, so a change to Row's sections or gaps needs a matching
 * change there. The result stands on a desktop picture in a strip of fixed height, under a
 * caption. The icon top-up also serves the glass samples of the Appearance pane.
 */
#include "settings/bar_preview.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "files/trash_service.h"
#include "model/dock_store.h"
#include "panelkit/island_shape.h"
#include "settings/desktop_picture.h"
#include "settings/icon_bitmaps.h"
#include "settings/kit_style.h"
#include "settings/whole_number_text.h"

namespace strandle {

using namespace ui;

namespace {

// Halves away from zero.
double rounded(double v) {
  return std::round(v);
}

// Full-size sides in points, before any scale is applied.
struct Sizes {
  double cell, large, windowApp;
};

// The sizes follow from the bar height: 72 gives a cell of floor(62 * 0.5) = 31, a large icon of
// 45 (from 44.64) and a window app of 53 (from 53.28). At 120 the upper limits take hold, and 74
// and 89 become 64 and 76.
Sizes sizesFor(double h) {
  return {std::floor((h - 10) * 0.5), std::clamp(rounded(h * 0.62), 24.0, 64.0),
          std::clamp(rounded(h * 0.74), 28.0, 76.0)};
}

// The height of the bar the miniature shows for a height `h`: as held,
// however tall (the preview's strip clips what lies above it), only never
// negative, which no frame takes.
double drawnHeight(double h) {
  return std::max(h, 0.0);
}

Color colorOf(const RGBA& c) {
  return Color::rgb(c[0], c[1], c[2], c[3]);
}

const char* toolSymbol(BarTool tool) {
  switch (tool) {
    case BarTool::widgets:
      return "widget.small";
    case BarTool::clipboard:
      return "list.clipboard";
    case BarTool::screenshot:
      return "camera.viewfinder";
    case BarTool::xcode:
      return "hammer";
    case BarTool::keepAwake:
      return "cup.and.saucer";
    case BarTool::settings:
      return "gearshape";
  }
  // Reached only by a value that has no case above. Leaving out a default label lets the compiler
  // warn when a new tool is missing from the switch.
  return "questionmark";
}

std::vector<Bitmap> iconsOf(const std::vector<DockItem>& items) {
  std::vector<Bitmap> icons;
  icons.reserve(items.size());
  for (const DockItem& item : items) icons.push_back(iconBitmap(item.icon));
  return icons;
}

// Everything one redraw of the row needs.
struct Row {
  // A reference is enough, because a Row is made and used within a single draw.
  const DockStore& store;
  // The sizes in here are already scaled; gaps written as plain numbers below must be multiplied
  // by m.scale where they are used.
  PreviewMetrics m;
  Color dotColor, dotGray;
  std::vector<BarTool> tools;
  bool showsTrash;
  // True for the bar across the screen, where a spacer pushes the background apps and all that
  // follows to the far end. The island has no spacer and stays as narrow as its content.
  bool fills;

  View cell(const Bitmap& icon) const {
    // The icon keeps 2 scaled points free on each side of its cell: at scale 1 a cell of 31 holds
    // a picture of 27.
    const double side = m.cell - 4 * m.scale;
    return View(Image(icon).resizable().interpolation(Interpolation::high))
        .frame(side, side)
        .frame(m.cell, m.cell);
  }
  // Two rows (or columns) of the icons at 2i and 2i + 1.
  View column(const std::vector<Bitmap>& icons, std::size_t first) const {
    // `first` is the index of an icon: 0 takes icons 0 and 1, 2 takes icons 2 and 3. A list that
    // is too short gives a shorter or empty column.
    std::vector<View> cells;
    for (std::size_t i = first; i < std::min(first + 2, icons.size()); ++i)
      cells.push_back(cell(icons[i]));
    return VStack({.spacing = 2 * m.scale}, std::move(cells));
  }
  View dot(Color color, bool pill) const {
    // The lower limit keeps the dot visible in a small miniature: at a scale of 0.4 it would be 2
    // pt and is drawn at 2.5.
    const double d = std::max(5 * m.scale, 2.5);
    return Capsule()
        .fill(color)
        .frame(pill ? 0.4 * m.windowAppIcon : d, d)
        .shadow(Color::black().opacity(0.35), 1.5, 0, 0.5)
        .offset(0, -m.scale);
  }
  // The side insets of 0.14 make the tile 1.28 times as wide as its picture, which is the factor
  // naturalWidth uses. The dot is laid over the padded tile, so it sits at the tile's bottom edge
  // and not at the picture's.
  View tile(const Bitmap& icon, double side, std::optional<View> withDot = std::nullopt) const {
    View picture = View(Image(icon).resizable().interpolation(Interpolation::high))
                       .frame(side, side)
                       .padding({0.12 * side, 0.14 * side, 0.12 * side, 0.14 * side});
    return withDot ? picture.overlay(*withDot, Alignment::bottom()) : picture;
  }
  View divider() const {
    // The line is 1 pt wide at any scale; its height and the room beside it shrink with the bar.
    return ColorView(kit::primary(0.18))
        .frame(1, 0.55 * m.barHeight)
        .padding(EdgeInsets::horizontal(2 * m.scale));
  }

  View body() const {
    std::vector<View> items;
    // Pinned apps: a 2 × 2 grid.
    const auto pinned = toppedUpIcons(iconsOf(store.pinnedItems.get()), 4, 0);
    // This grid fills by columns: icons 0 and 1 stand on the left, 2 and 3 on the right.
    items.push_back(HStack({.spacing = 2 * m.scale}, {column(pinned, 0), column(pinned, 2)}));
    items.push_back(divider());
    // Apps with windows: four with this display's dot, then the other displays'.
    std::vector<DockItem> windowApps;
    for (const DisplayGroup& group : store.windowAppGroups.get())
      windowApps.insert(windowApps.end(), group.items.begin(), group.items.end());
    // An app can appear in the groups of several displays. Repeats are removed before the list is
    // cut to five, or they would take the places of other apps. The start of 2 makes the samples
    // here begin elsewhere than in the pinned grid.
    const auto apps = toppedUpIcons(iconsOf(uniqueApps(windowApps)), 5, 2);
    std::vector<View> windowTiles;
    // The first app gets the wide pill in place of a round dot.
    for (std::size_t i = 0; i < std::min<std::size_t>(4, apps.size()); ++i)
      windowTiles.push_back(tile(apps[i], m.windowAppIcon, dot(dotColor, i == 0)));
    windowTiles.push_back(Capsule()
                              .fill(kit::primary(0.25))
                              .frame(std::max(2 * m.scale, 1.0), 0.35 * m.barHeight)
                              .padding(EdgeInsets::horizontal(6 * m.scale)));
    // The fifth app stands for the other displays and has the gray dot. The list can be shorter
    // than five when there are no sample icons, hence the test.
    if (apps.size() > 4) windowTiles.push_back(tile(apps[4], m.windowAppIcon, dot(dotGray, false)));
    items.push_back(HStack({.spacing = 2 * m.scale}, std::move(windowTiles)));
    if (fills) items.push_back(Spacer(0));
    // Background apps: one column of two.
    const auto background = toppedUpIcons(iconsOf(store.backgroundItems.get()), 2, 6);
    items.push_back(HStack({.spacing = 2 * m.scale}, {column(background, 0)}));
    items.push_back(divider());
    // Favourites: the first four tiles.
    const auto& favorites = store.favorites.get();
    for (std::size_t t = 0; t < std::min<std::size_t>(4, favorites.size()); ++t) {
      const FavoriteTile& fav = favorites[t];
      // A tile without items draws nothing; one item becomes a large icon, and two or more become
      // a small grid in a box.
      if (fav.items.empty()) continue;
      if (fav.items.size() == 1) {
        items.push_back(
            tile(iconBitmap(store.finderIcons.icon(fav.items[0].url())), m.largeIcon).id(fav.id));
        continue;
      }
      std::vector<Bitmap> icons;
      for (std::size_t i = 0; i < std::min<std::size_t>(4, fav.items.size()); ++i)
        icons.push_back(iconBitmap(store.finderIcons.icon(fav.items[i].url())));
      std::vector<View> rows;
      for (std::size_t r = 0; r < 2; ++r) {
        std::vector<View> cells;
        // This grid fills by rows, unlike the pinned one: icons 0 and 1 on top, 2 and 3 below.
        // Three icons leave one in the second row, and two leave that row empty.
        for (std::size_t i = 2 * r; i < std::min(2 * r + 2, icons.size()); ++i)
          cells.push_back(cell(icons[i]));
        rows.push_back(HStack({.spacing = 2 * m.scale}, std::move(cells)));
      }
      // Two cells and the gap between them, so at scale 1 a cell of 31 gives 64. The fixed box
      // keeps its full square even when the group has only two icons.
      const double box = 2 * m.cell + 2 * m.scale;
      items.push_back(
          VStack({.spacing = 2 * m.scale, .alignment = Alignment::leading()}, std::move(rows))
              .frame(box, box, Alignment::topLeading())
              .background(RoundedRectangle(0.3 * m.cell).fill(kit::primary(kit::kCardFill)))
              .id(fav.id));
    }
    // The bar's own picture of the empty Trash; nothing in its place when the
    // system has none.
    if (showsTrash) items.push_back(tile(TrashService::picture(true), m.largeIcon));
    // Tools: two rows, the first holding the larger half.
    const std::size_t k = (tools.size() + 1) / 2;
    std::vector<View> toolRows;
    for (std::size_t r = 0; r < 2; ++r) {
      std::vector<View> symbols;
      // With 5 tools k is 3, so the rows take tools 0 to 2 and 3 to 4. The limit stops the second
      // row at the end of the list, and with no tools both rows are empty.
      for (std::size_t i = k * r; i < std::min(k * r + k, tools.size()); ++i)
        symbols.push_back(SymbolImage(toolSymbol(tools[i]))
                              .font(Font::system(std::max(0.46 * m.cell, 6.0)))
                              // The secondary level of the hierarchical style.
                              .foregroundStyle(DynamicColor::secondaryLabel())
                              .frame(m.cell, m.cell));
      toolRows.push_back(HStack({.spacing = 2 * m.scale}, std::move(symbols)));
    }
    items.push_back(
        VStack({.spacing = 2 * m.scale, .alignment = Alignment::leading()}, std::move(toolRows)));
    return HStack({.spacing = 6 * m.scale}, std::move(items));
  }
};

}  // namespace

// Works at full size, with the unscaled sizes, and counts the same parts that Row draws: at most
// four favorites, the Trash only when shown, and five window apps.
double PreviewMetrics::naturalWidth(double h, const BarLook& look,
                                    const std::vector<FavoriteTile>& favorites) {
  const Sizes s = sizesFor(h);
  double f = 0;
  // At a height of 72 a tile with fewer than two items counts 45 * 1.28 + 6 = 63.6, and a group
  // counts 2 * 31 + 2 + 6 = 70.
  for (std::size_t i = 0; i < std::min<std::size_t>(4, favorites.size()); ++i)
    f += favorites[i].items.size() < 2 ? s.large * 1.28 + 6 : 2 * s.cell + 2 + 6;
  const double trash = look.showsTrash.get() ? s.large * 1.28 + 6 : 0;
  // The width of the longer tool row, the same half that Row computes as k: 5 tools give 3 places
  // of 31 + 2, so 99.
  const double tools = std::floor((look.tools->size() + 1) / 2.0) * (s.cell + 2);
  const double ends =
      look.style.get() == BarStyle::island ? 2 * look.islandPadding.get() + 120 : 80;
  // At a height of 72 the window apps come to 5 * 53 * 1.28 + 22 = 361.2, the pinned grid to 69
  // and the background column to 36.
  return (5 * s.windowApp * 1.28 + 8 + 14) + (2 * s.cell + 2 + 5) + s.cell + 5 + f + trash + tools +
         30 + ends;
}

PreviewMetrics PreviewMetrics::make(double h, double width, const BarLook& look,
                                    const std::vector<FavoriteTile>& favorites) {
  const Sizes s = sizesFor(h);
  PreviewMetrics m;
  // A natural width of 800 in 400 pt of room asks for a scale of 0.5. The limits win over the fit,
  // so at the least scale the row can be wider than the room it has.
  m.scale = std::clamp(width / naturalWidth(h, look, favorites), kLeastScale, kGreatestScale);
  m.barHeight = h * m.scale;
  m.cell = s.cell * m.scale;
  m.windowAppIcon = s.windowApp * m.scale;
  m.largeIcon = s.large * m.scale;
  return m;
}

// Cuts a long list to `count` and fills a short one from the samples, going round at their end:
// with 8 samples and a start of 6, three free places get samples 6, 7 and 0.
std::vector<Bitmap> toppedUpIcons(std::vector<Bitmap> icons, std::size_t count, std::size_t start) {
  if (icons.size() > count) icons.resize(count);
  const auto& samples = sampleIcons();
  // Without samples the list stays short, and the modulo below would divide by zero. Callers must
  // therefore not rely on getting `count` icons.
  if (samples.empty()) return icons;
  for (std::size_t i = 0; icons.size() < count; ++i)
    icons.push_back(samples[(start + i) % samples.size()]);
  return icons;
}

// Keeps the first entry for each id and the order of the list: a, b, a, c gives a, b, c.
std::vector<DockItem> uniqueApps(const std::vector<DockItem>& apps) {
  std::vector<DockItem> out;
  std::set<std::string> seen;
  for (const DockItem& app : apps)
    if (seen.insert(app.id).second) out.push_back(app);
  return out;
}

std::string previewCaption(BarStyle style, double height) {
  return fmt::format("Live · {} · {} pt", style == BarStyle::island ? "Island" : "Bar",
                     wholeNumberText(std::trunc(height)));
}

View BarPreview::body() const {
  DockStore* s = store;
  BarLook* l = look;
  // Copied into the closures, so a new height needs a new BarPreview. The store and the look are
  // held as plain pointers and must outlive the view.
  const double h = height;
  // Covers what the drawing reads from the store and the look, including the images behind the
  // favorites' icons. A value newly read in Row or below must be added here, or the miniature goes
  // stale.
  auto subscribe = [s, l](std::function<void()> invalidate) -> std::shared_ptr<void> {
    auto subs = std::make_shared<std::vector<base::Subscription>>();
    auto any = [invalidate](const auto&) { invalidate(); };
    subs->push_back(s->pinnedItems.observe(invalidate));
    subs->push_back(s->windowAppGroups.observe(invalidate));
    subs->push_back(s->backgroundItems.observe(invalidate));
    subs->push_back(s->favorites.observe(invalidate));
    subs->push_back(s->finderIcons.images.observe(any));
    subs->push_back(l->style.observe(any));
    subs->push_back(l->glass.observe(any));
    subs->push_back(l->glassBlur.observe(any));
    subs->push_back(l->islandRoundness.observe(any));
    subs->push_back(l->islandInset.observe(any));
    subs->push_back(l->islandPadding.observe(any));
    subs->push_back(l->dotColor.observe(any));
    subs->push_back(l->dotGray.observe(any));
    subs->push_back(l->tools.observe(any));
    subs->push_back(l->showsTrash.observe(any));
    return subs;
  };
  return Observing(subscribe, [s, l, h] {
    View picture = GeometryReader([s, l, h](GeometryProxy proxy) {
      const BarLook& look = *l;
      // The sizes come from the limited height, while the caption shows the height as it was
      // given.
      const double drawn = drawnHeight(h);
      const PreviewMetrics m =
          PreviewMetrics::make(drawn, proxy.size.width, look, s->favorites.get());
      const bool island = look.style.get() == BarStyle::island;
      const Row row{*s,
                    m,
                    colorOf(look.dotColor->value_or(kStandardDotColor)),
                    colorOf(look.dotGray->value_or(kStandardDotGray)),
                    look.tools.get(),
                    look.showsTrash.get(),
                    !island};
      // The blur shrinks with the bar, so the glass keeps its proportions in the miniature.
      const double blur = look.glassBlur.get() * m.scale;
      View bar;
      if (!island) {
        // The row is widened before the background is added, so the glass spans the whole strip,
        // with square corners. The two branches have different ids and so count as different
        // views.
        bar = row.body()
                  .padding(EdgeInsets::horizontal(8 * m.scale))
                  .frame({.maxWidth = infinity})
                  .frame(std::nullopt, m.barHeight)
                  .background(PreviewGlassShape{look.glass.get(), blur, 0}.body())
                  .id("bar");
      } else {
        // The shape is worked out at full size, so its padding, height and radius are scaled here.
        // The glass goes on before the outer frame of the bar's height, which leaves the strip
        // clear above and below the island.
        const IslandShape island = IslandShape::of(look, drawn);
        bar = row.body()
                  .padding(EdgeInsets::horizontal(island.padding * m.scale))
                  .frame(std::nullopt, island.height * m.scale)
                  .background(
                      PreviewGlassShape{look.glass.get(), blur, island.radius * m.scale}.body())
                  .frame(std::nullopt, m.barHeight)
                  .id("island");
      }
      View caption = HStack({.spacing = 5},
                            {Circle().fill(Color::green()).frame(5, 5),
                             Text(previewCaption(look.style.get(), h))
                                 .font(Font::system(10, FontWeight::semibold).monospacedDigit())})
                         .foregroundStyle(Color::white())
                         .padding(EdgeInsets::horizontal(8))
                         .frame(std::nullopt, 20)
                         .background(Capsule().fill(Color::black().opacity(0.35)))
                         .padding(8)
                         .accessibilityIdentifier("previewCaption");
      // A band taller than the strip stands on its bottom edge too, and the
      // caption keeps the strip's corner.
      return ZStack(Alignment::bottom(), {desktopBackground(), bar})
          .frame(proxy.size.width, kHeight, Alignment::bottom())
          .overlay(caption, Alignment::topLeading());
    });
    // Clipping cuts off what a tall bar lifts above the strip. The border is laid on after it and
    // stays whole.
    return picture.frame(std::nullopt, kHeight)
        .clipShape(Shape::roundedRectangle(12, CornerCurve::continuous))
        .overlay(RoundedRectangle(12).strokeBorder(kit::primary(0.12), 1))
        .allowsHitTesting(false)
        .accessibilityIdentifier("barPreview");
  });
}

}  // namespace strandle
