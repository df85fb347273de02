// A window's texts and symbols measured against what lies beneath them: the
// window drawn with its ink left out shows only what lies beneath (a kept
// picture with the ink is not put down), each text and symbol is sampled
// with its colour faded by the opacities around it, what is disabled,
// hidden or scrolled out of sight is not, and the window draws its ink again
// afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/scheduler.h"
#include "ui/hosting_view.h"
#include "ui/ink.h"
#include "ui/renderer.h"
#include "ui/window.h"

namespace ui {
namespace {

using namespace std::chrono_literals;

const Color kGround = Color::rgb(0.2, 0.4, 0.6);

class InkTest : public testing::Test {
 protected:
  void show(View root) {
    host_ = std::make_shared<HostingView>(std::move(root));
    window_.setFrame({100, 50, 240, 200});
    window_.setOpaque(false);
    window_.setContentView(host_);
    window_.orderFrontRegardless();
    scheduler_.advanceBy(0s);
  }

  // The samples of the window drawn alone, measured against it drawn with
  // its ink hidden.
  std::vector<InkSample> samples() {
    setInkHidden(window_, true);
    const Bitmap beneath = renderWindow(window_, 2);
    setInkHidden(window_, false);
    return inkSamples(window_, beneath, window_.frame());
  }

  const InkSample* find(const std::vector<InkSample>& all, const std::string& content) {
    const auto it = std::find_if(all.begin(), all.end(),
                                 [&](const InkSample& s) { return s.content == content; });
    return it == all.end() ? nullptr : &*it;
  }

  base::Scheduler scheduler_;
  std::shared_ptr<HostingView> host_;
  Window window_{"panel"};
};

TEST(ContrastRatioTest, RunsFromOneForTheSameColourToTwentyOneForBlackOnWhite) {
  EXPECT_DOUBLE_EQ(contrastRatio(Color::white(), Color::black()), 21);
  EXPECT_DOUBLE_EQ(contrastRatio(Color::black(), Color::white()), 21);
  EXPECT_DOUBLE_EQ(contrastRatio(kGround, kGround), 1);
  // Grey of half the full value against white.
  EXPECT_NEAR(contrastRatio(Color::white(0.5), Color::white()), 3.98, 0.01);
}

TEST_F(InkTest, ATextIsMeasuredAgainstWhatLiesBeneathItAndTheWindowDrawsItAgainAfter) {
  show(ZStack({ColorView(kGround),
               VStack({Text("Plain").foregroundColor(Color::white()),
                       Text("Faded").foregroundColor(Color::white()).opacity(0.5),
                       SymbolImage("gearshape").foregroundColor(Color::white(1, 0.4))})})
           .frame(240, 200));
  const Bitmap drawn = renderWindow(window_, 2);
  const std::vector<InkSample> all = samples();
  ASSERT_EQ(all.size(), 3u);

  const InkSample* plain = find(all, "Plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->kind, "Text");
  // Beneath it lies the ground alone: no pixel of the text is in the mean.
  EXPECT_NEAR(plain->beneath.r, kGround.r, 0.01);
  EXPECT_NEAR(plain->beneath.g, kGround.g, 0.01);
  EXPECT_NEAR(plain->beneath.b, kGround.b, 0.01);
  EXPECT_NEAR(plain->contrast, contrastRatio(Color::white(), kGround), 0.02);
  // Its frame in the picture's points: inside the window, from its top left.
  EXPECT_GE(plain->frame.minX(), 0);
  EXPECT_LE(plain->frame.maxX(), 240);

  const InkSample* faded = find(all, "Faded");
  ASSERT_NE(faded, nullptr);
  EXPECT_NEAR(faded->ink.a, 0.5, 1e-9);
  EXPECT_LT(faded->contrast, plain->contrast);
  const InkSample* symbol = find(all, "gearshape");
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(symbol->kind, "Symbol");
  EXPECT_NEAR(symbol->ink.a, 0.4, 1e-9);

  // The window's own picture has its ink again, as before.
  const Bitmap again = renderWindow(window_, 2);
  int differing = 0;
  for (int y = 0; y < drawn.pixelHeight(); ++y)
    for (int x = 0; x < drawn.pixelWidth(); ++x)
      differing += drawn.rawPixel(x, y) != again.rawPixel(x, y);
  EXPECT_EQ(differing, 0);
}

TEST_F(InkTest, AKeptViewsPictureWithItsInkIsNotPutDownUnderTheInk) {
  // A kept view is drawn from its picture while nothing in it changes.
  show(ZStack(
           {ColorView(Color::white()),
            Memo<int>(1,
                      [](const int&) {
                        return Text("Kept").font(Font::system(30)).foregroundColor(Color::black());
                      })})
           .frame(240, 200));
  renderWindow(window_, 2);
  renderWindow(window_, 2);
  const std::vector<InkSample> all = samples();
  const InkSample* kept = find(all, "Kept");
  ASSERT_NE(kept, nullptr);
  EXPECT_NEAR(kept->beneath.r, 1, 0.01);
  EXPECT_NEAR(kept->contrast, 21, 0.5);
}

TEST_F(InkTest, WhatIsDisabledHiddenOrScrolledOutOfSightIsNotSampled) {
  std::vector<View> rows;
  for (int i = 0; i < 30; ++i) rows.push_back(Text("Row " + std::to_string(i)).frame(200, 30));
  show(VStack({Text("Shown"), Text("Disabled").disabled(true), Text("Hidden").hidden(),
               Text("Gone").opacity(0),
               ScrollView(Axis::vertical, VStack({.spacing = 0}, rows)).frame(220, 40)})
           .frame(240, 200));
  const std::vector<InkSample> all = samples();
  EXPECT_NE(find(all, "Shown"), nullptr);
  EXPECT_NE(find(all, "Row 0"), nullptr);
  for (const char* unseen : {"Disabled", "Hidden", "Gone", "Row 5", "Row 29"})
    EXPECT_EQ(find(all, unseen), nullptr) << unseen;
}

}  // namespace
}  // namespace ui
