// The glass helpers on both sides of macOS 26: glass or the regular material
// in the control's shape, the pill's capsule hit area with no fill while not
// hovered, and a glass group that changes no layout before 26.

#include <memory>
#include <string>

#include "panelkit/bar_glass.h"
#include "panelkit/floating_panel.h"
#include "panelkit/glass.h"
#include "tips_fixture.h"
#include "ui/effect_views.h"
#include "ui/hosting_view.h"
#include "ui/renderer.h"
#include "ui/window.h"

namespace strandle {
namespace {

class GlassTest : public SimulatedScreenTest {
 protected:
  // `view` hosted in a window at (100, 100) of `size`.
  std::shared_ptr<ui::HostingView> host(ui::View view, base::Size size) {
    window_ = std::make_unique<ui::Window>("test");
    window_->setFrame({100, 100, size.width, size.height});
    auto hosting = std::make_shared<ui::HostingView>(std::move(view));
    window_->setContentView(hosting);
    window_->orderFrontRegardless();
    hosting->update();
    return hosting;
  }
  static const ui::GlassEffectView* glassIn(const ui::NativeView& view) {
    for (const auto& sub : view.subviews()) {
      if (const auto* glass = dynamic_cast<const ui::GlassEffectView*>(sub.get())) return glass;
      if (const auto* found = glassIn(*sub)) return found;
    }
    return nullptr;
  }
  void TearDown() override {
    window_.reset();
    SimulatedScreenTest::TearDown();
  }
  std::unique_ptr<ui::Window> window_;
};

ui::View label() {
  return ui::Text("Clear All").padding({6, 12, 6, 12});
}

// Each backdrop keeps its own radius itself: a content view that goes takes
// its radius with it, and the glass holds on to none of its layers.
TEST_F(GlassTest, TheBarGlassKeepsNoBackdropOfContentThatWent) {
  BarGlass glass({0, 0, 400, 60});
  glass.setBlurRadius(4);
  std::weak_ptr<ui::Layer> gone;
  for (int n = 0; n < 3; ++n) {
    auto content = std::make_shared<ui::GlassEffectView>(base::Rect{0, 0, 100, 40});
    if (n == 0) gone = content->layer()->sublayers().front();
    glass.setContentView(std::move(content));
    glass.applyBlur();
  }
  EXPECT_TRUE(gone.expired());
  const auto& backdrop = glass.contentView()->layer()->sublayers().front();
  EXPECT_EQ(backdrop->value(BarGlass::kBlurKeyPath), ui::AnimValue(4.0));
  EXPECT_EQ(backdrop->value(BarGlass::kOwnRadiusKey),
            ui::AnimValue(ui::GlassEffectView::kSystemBlurRadius));
}

TEST_F(GlassTest, ACapsuleSurfaceIsMaterialBefore26AndGlassFrom26) {
  start(screenDesk("15.4"));
  auto before = host(glassSurface(label(), ui::Shape::capsule()), {120, 40});
  EXPECT_FALSE(glassIn(*before));
  EXPECT_NE(before->layoutDump().find("Material [22.5, 6.12, 75, 27.75] Capsule regular"),
            std::string::npos)
      << before->layoutDump();
  TearDown();

  start(screenDesk("26.0"));
  auto after = host(glassSurface(label(), ui::Shape::capsule()), {120, 40});
  const ui::GlassEffectView* glass = glassIn(*after);
  ASSERT_TRUE(glass);
  EXPECT_EQ(glass->cornerRadius, glass->frame().height() / 2);
  EXPECT_EQ(after->layoutDump().find("Material"), std::string::npos);
}

TEST_F(GlassTest, APillThatIsNotHoveredShowsNoFillButTakesClicksInItsCapsule) {
  start();
  int taps = 0;
  const ui::View pill = pillBackground(label(), false).onTapGesture([&] { ++taps; });
  auto hosting = host(pill.frame(200, 60), {200, 60});
  const std::string dump = hosting->layoutDump();
  EXPECT_NE(dump.find("Capsule [62.5, 16.12, 75, 27.75] continuous fill=#00000000"),
            std::string::npos)
      << dump;  // the hover fill is there, clear
  // In the padding beside the text, inside the capsule: taken; outside the capsule: not.
  const base::Size size =
      std::make_shared<ui::HostingView>(label())->sizeThatFits(std::nullopt, std::nullopt);
  window_->click({200 - size.width / 2 + 3, 130}, true);
  window_->click({200 - size.width / 2 - 10, 130}, true);
  window_->click({200, 130}, true);
  EXPECT_EQ(taps, 2);
}

// A panel of the Mac in dark: white text and a faint white divider on the
// dark grey of the window background, where light shows dark ones on a light grey.
TEST_F(GlassTest, APanelsMaterialAndTextFollowTheDarkAppearance) {
  struct Case {
    const char* appearance;
    std::string text;
    std::string divider;
    double grey;
  };
  for (const Case& c : {Case{"light", "color=#000000D9", "color=#0000001A", 0.97},
                        Case{"dark", "color=#FFFFFFD9", "color=#FFFFFF1A", 0.196}}) {
    SCOPED_TRACE(c.appearance);
    start(R"({"system": {"version": "15.4", "appearance": ")" + std::string(c.appearance) +
          R"("}, "displays": [{"id": 1, "frame": [0, 0, 1440, 900]}]})");
    FloatingPanel panel("test", ui::VStack({label(), ui::Divider()}));
    panel.present({600, 0, 40, 40});
    const std::string dump = panel.hosting().layoutDump();
    EXPECT_NE(dump.find("\"Clear All\" font=13 " + c.text), std::string::npos) << dump;
    EXPECT_NE(dump.find("Divider"), std::string::npos) << dump;
    EXPECT_NE(dump.find(c.divider), std::string::npos) << dump;
    const ui::Bitmap picture = ui::renderWindow(panel, 1);
    const ui::Color corner = picture.pixel(picture.pixelWidth() / 2, 2);
    EXPECT_NEAR(corner.r, c.grey, 0.02);
    TearDown();
  }
}

TEST_F(GlassTest, AGlassGroupBefore26LaysOutLikeItsContent) {
  start(screenDesk("15.4"));
  const ui::View row = ui::HStack({.spacing = 4}, {label(), label()});
  const std::string alone = host(row, {300, 40})->layoutDump();
  const std::string grouped = host(GlassGroup{row}.body(), {300, 40})->layoutDump();
  EXPECT_EQ(grouped, alone);
}

}  // namespace
}  // namespace strandle
