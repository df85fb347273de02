// A whole pass builds every view again that is not kept. One built as it
// was draws nothing again: a window redraws only what changed, whatever
// passes ran over it. What does change (another picture of the same size, a
// keyframe track that starts) is drawn again, as the window drawn whole
// would show it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "base/scheduler.h"
#include "first_difference.h"
#include "platform/image.h"
#include "ui/backing_store.h"
#include "ui/hosting_view.h"
#include "ui/icon_image.h"
#include "ui/renderer.h"
#include "ui/slider.h"
#include "ui/window.h"

namespace ui {
namespace {

using namespace std::chrono_literals;

// A picture of one colour, new at every call.
Bitmap square(std::uint32_t argb) {
  return Bitmap::fromImage(platform::Image::filled(64, 64, argb), 2);
}

// What the views of a case are made from, made once per test.
struct Pictures {
  Bitmap kept = square(0xFF2E8B57);
  // An icon's artwork in two sizes (what an app's icon ships in).
  platform::Icon icon{.argb = 0xFF336699,
                      .source = "/Applications/Sketch.app",
                      .image = platform::Image::filled(128, 128, 0xFF336699),
                      .representations = {platform::Image::filled(32, 32, 0xFF336699)}};
};

struct Case {
  const char* name;
  // The view as the `pass`th whole pass builds it.
  std::function<View(const Pictures&, int pass)> build;
  bool isRedrawn;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class RebuiltViewsTest : public testing::TestWithParam<Case> {
 protected:
  RebuiltViewsTest() {
    host_ = std::make_shared<HostingView>([this] {
      return VStack({.spacing = 8}, {GetParam().build(pictures_, pass_), Text("Still")})
          .padding(10);
    });
    window_.setFrame({0, 0, 240, 160});
    window_.setContentView(host_);
    window_.orderFrontRegardless();
    scheduler_.advanceBy(0s);
  }

  base::Scheduler scheduler_;
  Pictures pictures_;
  Window window_{"panel"};
  std::shared_ptr<HostingView> host_;
  int pass_ = 0;
};

TEST_P(RebuiltViewsTest, AViewBuiltAgainAsItWasIsNotDrawnAgain) {
  renderWindow(window_, 2);
  const auto passes = host_->passCount();
  ++pass_;
  host_->invalidate();
  scheduler_.advanceBy(0s);
  ASSERT_EQ(host_->passCount(), passes + 1);
  const Bitmap drawn = renderWindow(window_, 2);
  EXPECT_EQ(window_.backingStore().lastDamagedPixels() > 0, GetParam().isRedrawn);
  BackingStore whole;
  EXPECT_EQ(firstDifference(drawn, whole.draw(window_, 2)), std::nullopt);
}

const Case kCases[] = {
    {"ImageOfTheSamePicture",
     [](const Pictures& p, int) { return View(Image(p.kept).resizable()).frame(32, 32); }, false},
    {"IconInEverySize",
     [](const Pictures& p, int) {
       return View(Image(iconImages(p.icon)).resizable()).frame(32, 32);
     },
     false},
    {"ImageOfAnotherPictureOfTheSameSize",
     [](const Pictures&, int pass) {
       return View(Image(square(pass == 0 ? 0xFF2E8B57 : 0xFFB22222)).resizable()).frame(32, 32);
     },
     true},
    {"KeyframesAtRest",
     [](const Pictures&, int) {
       return ColorView(Color::rgb(0.2, 0.4, 0.8))
           .frame(32, 32)
           .keyframeAnimator(1.0, Key(), KeyframeTrack{{LinearKeyframe(1.2, 0.3)}},
                             [](double v) { return Effects{.scale = v}; });
     },
     false},
    {"KeyframesSetOff",
     [](const Pictures&, int pass) {
       return ColorView(Color::rgb(0.2, 0.4, 0.8))
           .frame(32, 32)
           .keyframeAnimator(1.0, Key(pass), KeyframeTrack{{LinearKeyframe(1.2, 0.3)}},
                             [](double v) { return Effects{.scale = v}; });
     },
     true},
    {"ScrollView",
     [](const Pictures&, int) {
       return ScrollView(Axis::vertical, Text("Scrolled")).frame(120, 30);
     },
     false},
    {"Slider", [](const Pictures&, int) { return Slider({.value = 0.4}).frame(160, 22); }, false},
};

INSTANTIATE_TEST_SUITE_P(Views, RebuiltViewsTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace ui
