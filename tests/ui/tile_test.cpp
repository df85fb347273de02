// A composed app tile (icon, badge, running dot, hover scale spring, pop and
// hop keyframes, launch loop) laid out, animated on the virtual clock,
// hit-tested and drawn; and pictures of windows and whole screens.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <regex>
#include <variant>

#include "base/scheduler.h"
#include "sample_tile.h"
#include "ui/canvas.h"
#include "ui/format.h"
#include "ui/golden.h"
#include "ui/layer.h"
#include "ui/renderer.h"
#include "ui/window.h"

namespace ui {
namespace {

using namespace std::chrono_literals;

// The line of `dump` that contains `needle`.
std::string lineWith(const std::string& dump, const std::string& needle) {
  const auto at = dump.find(needle);
  if (at == std::string::npos) return "";
  const auto start = dump.rfind('\n', at) + 1;
  return dump.substr(start, dump.find('\n', at) - start);
}

class TileTest : public testing::Test {
 protected:
  void SetUp() override {
    window_.setFrame({0, 0, 200, 60});
    window_.orderFront();
  }
  std::shared_ptr<HostingView> show(std::vector<sample::TileProps> tiles) {
    std::vector<View> views;
    for (auto& t : tiles) {
      t.action = [this, name = t.name](base::Rect r) { clicks_.push_back({name, r}); };
      t.hover = [this, name = t.name](bool in, base::Rect) {
        hovers_.push_back(name + (in ? " in" : " out"));
      };
      views.push_back(sample::Tile(t));
    }
    host_ = std::make_shared<HostingView>(HStack({.spacing = 2}, views));
    window_.setContentView(host_);
    host_->update();
    scheduler_.advanceBy(0s);  // geometry reports settle
    return host_;
  }
  base::Point screen(base::Point p) const { return {p.x, window_.frame().height() - p.y}; }

  base::Scheduler scheduler_;
  Window window_{"bar"};
  std::shared_ptr<HostingView> host_;
  std::vector<std::pair<std::string, base::Rect>> clicks_;
  std::vector<std::string> hovers_;
  Bitmap icon_ = Bitmap::solid({40, 40}, Color::blue());
};

TEST_F(TileTest, LaysOutIconBadgeAndRunningDot) {
  show({{.icon = icon_, .name = "Mail", .badge = "3"},
        {.icon = icon_, .name = "Notes", .large = false, .badge = "1", .iconSize = 20}});
  const std::string dump = host_->layoutDump();
  // Large tile: 40 + 2 × 5.6 wide, 40 + 2 × 4.8 high; the row of both tiles
  // (51.2 + 2 + 24) is centred in the 200 × 60 window.
  EXPECT_EQ(lineWith(dump, "label=\"Mail\""), "  Button [61.4, 5.2, 51.2, 49.6] label=\"Mail\"");
  // The dot: 5 × 5 at the middle of the bottom edge, 1 pt up.
  EXPECT_NE(lineWith(dump, "fill=#007AFF").find("Capsule [84.5, 49.8, 5, 5]"), std::string::npos)
      << dump;
  // A badge capsule at least 0.34 × 40 square at the icon's top trailing corner.
  EXPECT_NE(lineWith(dump, "fill=#FF3B30").find("[93.4, 10, 13.6, 13.6]"), std::string::npos)
      << dump;
  // Small tile: 2-point padding, no dot, a red dot badge of max(0.3 × 20, 6) = 6.
  EXPECT_EQ(lineWith(dump, "label=\"Notes\""), "  Button [114.6, 18, 24, 24] label=\"Notes\"");
  EXPECT_NE(dump.find("Frame [130.6, 20, 6, 6] offset=(2, -2) width=6 height=6\n"
                      "            Circle [130.6, 20, 6, 6] fill=#FF3B30"),
            std::string::npos)
      << dump;
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 27);
}

TEST_F(TileTest, HoverScalesLargeTilesWithASpring) {
  show({{.icon = icon_, .name = "Mail"}});
  window_.mouseMoved(screen({100, 30}));
  scheduler_.advanceBy(0s);
  EXPECT_EQ(hovers_, (std::vector<std::string>{"Mail in"}));
  const Spring spring = Spring::response(0.2, 0.7);
  scheduler_.advanceBy(0.05s);
  const std::string s = formatNumber(1 + 0.1 * spring.value(0.05));
  EXPECT_NE(host_->layoutDump(true).find("scale=1.1 presented=(" + s + ", " + s + ")"),
            std::string::npos)
      << host_->layoutDump(true);
  scheduler_.advanceBy(1s);
  EXPECT_EQ(host_->layoutDump(true).find("presented="), std::string::npos);
  // Leaving springs back down from where it is.
  window_.mouseMoved(screen({190, 30}));
  scheduler_.advanceBy(0.05s);
  EXPECT_NE(host_->layoutDump(true).find("scale=1 presented=("), std::string::npos);
  EXPECT_EQ(hovers_.back(), "Mail out");
}

TEST_F(TileTest, ClickPopsAndReportsTheTileFrame) {
  show({{.icon = icon_, .name = "Mail"}});
  // On the transparent padding, inside the tile's content shape.
  EXPECT_TRUE(window_.click(screen({76, 30}), true));
  ASSERT_EQ(clicks_.size(), 1u);
  EXPECT_EQ(formatRect(clicks_[0].second), "[74.4, 5.2, 51.2, 49.6]");
  scheduler_.advanceBy(0.12s);
  EXPECT_NE(host_->layoutDump(true).find("keyframe=1.4"), std::string::npos)
      << host_->layoutDump(true);
  scheduler_.advanceBy(0.5s);
  EXPECT_EQ(host_->layoutDump(true).find("keyframe="), std::string::npos);
  // Beside the tile nothing takes the click.
  EXPECT_FALSE(window_.click(screen({20, 30}), true));
  EXPECT_EQ(clicks_.size(), 1u);
}

TEST_F(TileTest, LaunchingTileHopsEverySixTenthsOfASecond) {
  show({{.icon = icon_, .name = "Mail", .isLaunching = true}});
  for (int hop = 0; hop < 3; ++hop) {
    scheduler_.advanceBy(0.3s);  // the top of a hop
    EXPECT_NE(host_->layoutDump(true).find("keyframe=1"), std::string::npos) << hop;
    scheduler_.advanceBy(0.3s);
  }
  // The tile goes: its launch loop is cancelled and no hop starts again.
  host_->setRootView(EmptyView());
  scheduler_.advanceBy(0s);
  EXPECT_EQ(scheduler_.nextDue(), std::nullopt);
}

TEST_F(TileTest, GoldenPictureOfAComposedRow) {
  const View row =
      HStack(
          {.spacing = 6},
          {sample::Tile({.icon = Bitmap::solid({40, 40}, Color::rgb(0.12, 0.56, 1)),
                         .name = "Safari",
                         .badge = "12"}),
           sample::Tile({.icon = Bitmap::solid({20, 20}, Color::green()),
                         .name = "Notes",
                         .large = false,
                         .badge = "",
                         .iconSize = 20}),
           VStack({.spacing = 2, .alignment = Alignment::leading()},
                  {Text("Safari").font(Font::system(13, FontWeight::semibold)),
                   HStack({.spacing = 4}, {SymbolImage("trash").font(Font::system(14)),
                                           SymbolImage("no.such.symbol").font(Font::system(10))})}),
           RoundedRectangle(8)
               .fill(LinearGradient{evenStops({Color::orange(), Color::red()})})
               .frame(24, 24)
               .shadow(Color::black().opacity(0.4), 3, 0, 1)})
          .padding(8);
  const Bitmap picture = renderView(row, {220, 70}, 2, Color::white(0.94));
  const GoldenResult r = compareWithGolden(
      picture, std::string(STRANDLE_TEST_DATA_DIR) + "/golden/tile_row.png", {24, 0.01});
  EXPECT_TRUE(r.matches) << r.message;
}

TEST(RendererTest, ScreenShowsWallpaperForeignWindowsAndOwnPanels) {
  base::Scheduler scheduler;
  Window panel("bar");
  panel.setFrame({50, 0, 200, 40});
  panel.setOpaque(false);
  panel.setHasShadow(false);
  panel.setContentView(std::make_shared<HostingView>(ColorView(Color::red())));
  panel.orderFront();
  ScreenScene scene{{0, 0, 300, 200},
                    1,
                    Color::rgb(0.2, 0.33, 0.47),
                    {{ForeignWindow{{20, 60, 200, 120}, "Start Page", Color::white()}}, {&panel}}};
  Bitmap picture = renderScene(scene);
  EXPECT_EQ(picture.pixelWidth(), 300);
  auto near = [](Color a, Color b) {
    return std::abs(a.r - b.r) < 0.02 && std::abs(a.g - b.g) < 0.02 && std::abs(a.b - b.b) < 0.02;
  };
  EXPECT_TRUE(near(picture.pixel(290, 5), scene.wallpaper));
  EXPECT_TRUE(near(picture.pixel(120, 120), Color::white()));  // the foreign window's body
  EXPECT_TRUE(near(picture.pixel(150, 180), Color::red()));    // the panel at the bottom

  // The panel's layer slid halfway down: its top half shows the wallpaper.
  const auto layer = panel.contentView()->layer();
  layer->setTransform(Transform::translation(0, -40));
  layer->add(BasicAnimation("transform", Transform(), Transform::translation(0, -40), 1.0),
             "slide");
  scheduler.advanceBy(0.5s);
  picture = renderScene(scene);
  EXPECT_TRUE(near(picture.pixel(150, 165), scene.wallpaper));
  EXPECT_TRUE(near(picture.pixel(150, 190), Color::red()));
}

// Window shadows are blurred once and kept; put down again they must be
// the very pixels a shadow blurred afresh for that draw gives.
TEST(RendererTest, KeptWindowShadowsAreThePixelsOfShadowsBlurredAfresh) {
  base::Scheduler scheduler;
  Window panel("panel");
  panel.setFrame({50, 70, 120, 50});  // on whole pixels: drawn from its picture
  panel.setOpaque(false);
  panel.setHasShadow(true);
  panel.setContentView(std::make_shared<HostingView>(ColorView(Color::blue())));
  panel.orderFront();
  // Wide enough to be blurred with its middle taken out at every scale
  // below, and too narrow for that across at scale 1 and above.
  const ForeignWindow wide{{20.3, 60.6, 150, 90}, "", Color::white()};
  const ForeignWindow narrow{{40.7, 30.2, 60, 140}, "", Color::white()};
  const base::Rect screen{0, 0, 300, 200};
  const Color wallpaper = Color::rgb(0.2, 0.33, 0.47);

  // The whole screen drawn as one offscreen composite per window draws it.
  const auto afresh = [&](const SceneItem& item, double scale) {
    const Bitmap out = Bitmap::create(static_cast<int>(std::ceil(screen.width() * scale)),
                                      static_cast<int>(std::ceil(screen.height() * scale)), scale);
    cairo_t* cr = cairo_create(out.surface());
    cairo_scale(cr, scale, scale);
    cairo_set_source_rgba(cr, wallpaper.r, wallpaper.g, wallpaper.b, wallpaper.a);
    cairo_paint(cr);
    if (const auto* f = std::get_if<ForeignWindow>(&item.content)) {
      const base::Rect at{f->frame.minX(), screen.maxY() - f->frame.maxY(), f->frame.width(),
                          f->frame.height()};
      drawComposited(cr, at, {1, 0, DropShadow{Color::black().opacity(0.35), 14, {0, 8}}}, [&] {
        cairo_new_path(cr);
        addRoundedRect(cr, at, 10, CornerCurve::continuous);
        cairo_set_source_rgba(cr, f->color.r, f->color.g, f->color.b, f->color.a);
        cairo_fill(cr);
      });
    } else {
      const base::Rect wf = panel.frame();
      cairo_translate(cr, wf.minX(), screen.maxY() - wf.maxY());
      drawComposited(cr, {0, 0, wf.width(), wf.height()},
                     {1, 0, DropShadow{Color::black().opacity(0.3), 12, {0, 6}}}, [&] {
                       const Bitmap picture = renderWindow(panel, scale);
                       double x = 0, y = 0;
                       cairo_user_to_device(cr, &x, &y);
                       cairo_save(cr);
                       cairo_identity_matrix(cr);
                       cairo_set_source_surface(cr, picture.surface(), std::round(x),
                                                std::round(y));
                       cairo_paint(cr);
                       cairo_restore(cr);
                     });
    }
    cairo_destroy(cr);
    cairo_surface_flush(out.surface());
    return out;
  };
  // The foreign window's body has a title bar the composite above leaves out:
  // only what lies outside it is compared.
  const auto outside = [](const ForeignWindow& f, int x, int y, double scale) {
    const double top = 200 - f.frame.maxY();
    return (x + 1) / scale <= f.frame.minX() || x / scale >= f.frame.maxX() ||
           (y + 1) / scale <= top || y / scale >= top + f.frame.height();
  };

  // The live window's scale lands windows and shadow offsets between pixels.
  for (const double scale : {1.0, 0.9, 2.0, 0.4662})
    for (const SceneItem& item : {SceneItem{wide}, SceneItem{narrow}, SceneItem{&panel}}) {
      const auto* foreign = std::get_if<ForeignWindow>(&item.content);
      const ScreenScene scene{screen, scale, wallpaper, {item}};
      const Bitmap expected = afresh(item, scale);
      for (int draw = 0; draw < 2; ++draw) {  // the second from the kept shadow
        const Bitmap picture = renderScene(scene);
        int differing = 0;
        for (int y = 0; y < picture.pixelHeight(); ++y)
          for (int x = 0; x < picture.pixelWidth(); ++x)
            if ((!foreign || outside(*foreign, x, y, scale)) &&
                picture.rawPixel(x, y) != expected.rawPixel(x, y))
              ++differing;
        EXPECT_EQ(differing, 0) << "scale " << scale << ", draw " << draw << ", "
                                << (!foreign                       ? "own window"
                                    : foreign->frame == wide.frame ? "wide foreign window"
                                                                   : "narrow foreign window");
      }
    }
}

TEST(RendererTest, LayerContentsOpacityAndCornerMask) {
  base::Scheduler scheduler;
  auto view = std::make_shared<NativeView>(base::Rect{0, 0, 40, 40});
  auto sub = Layer::make();
  sub->setFrame({0, 0, 40, 40});
  sub->setContents(Bitmap::solid({40, 40}, Color::green()));
  sub->setCornerRadius(20);
  sub->setMasksToBounds(true);
  sub->setOpacity(0.5);
  view->layer()->addSublayer(sub);
  const Bitmap picture = renderView(*view, 1);
  EXPECT_NEAR(picture.pixel(20, 20).a, 0.5, 0.02);
  EXPECT_NEAR(picture.pixel(20, 20).g, Color::green().g, 0.02);
  EXPECT_EQ(picture.pixel(1, 1).a, 0);  // cut by the round corner
}

}  // namespace
}  // namespace ui
