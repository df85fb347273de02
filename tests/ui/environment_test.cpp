// What views read from their environment (the colour scheme, the enabled
// flag) and the traits their accessibility elements carry.

#include <gtest/gtest.h>

#include "base/scheduler.h"
#include "ui/accessible_labels.h"
#include "ui/hosting_view.h"
#include "ui/window.h"

namespace ui {
namespace {

// The two variants differ in every channel, so their hex strings differ and a dump shows which
// scheme a shape was drawn in.
constexpr DynamicColor kPaper{Color::rgb(1.0, 0.99, 0.93), Color::rgb(0.24, 0.23, 0.21)};

// Tests build a tree with show() and then read the layout dump, the window's accessibility
// elements, or what the callbacks recorded in log_ and seen_. The scheduler is declared before the
// window, so it is constructed first and destroyed last.
class EnvironmentTest : public testing::Test {
 protected:
  // The appearance is set before update(), so the pass resolves its colours under it; an absent
  // one leaves the host without a scheme of its own. Calling update() directly lets a test read
  // the result without advancing the scheduler. A second call replaces the window's content.
  std::shared_ptr<HostingView> show(View view, std::optional<ColorScheme> appearance = {}) {
    auto host = std::make_shared<HostingView>(std::move(view));
    host->appearance = appearance;
    window_.setFrame({0, 0, 100, 50});
    window_.setContentView(host);
    window_.orderFrontRegardless();
    host->update();
    return host;
  }
  // Turns a point measured from the top left into one measured from the bottom: in the 50 high
  // window, (10, 10) becomes (10, 40).
  base::Point screen(double x, double y) const { return {x, window_.frame().height() - y}; }
  // The callbacks keep the bare pointer, so `name` must outlive the view; the tests pass string
  // literals.
  View button(const char* name) {
    return Button([this, name] { log_.push_back(name); }, ColorView(Color::red()).frame(20, 20));
  }
  // What an environment reader inside a subtree sees.
  View enabledProbe(const char* name) {
    // Adds an entry at each evaluation, so comparing the whole of seen_ also checks how often the
    // readers ran.
    return EnvironmentReader([this, name](const EnvironmentValues& env) {
      seen_.push_back(std::string(name) + (env.isEnabled ? " enabled" : " disabled"));
      return ColorView(Color::gray()).frame(5, 5);
    });
  }

  base::Scheduler scheduler_;
  Window window_{"test"};
  std::vector<std::string> log_, seen_;
};

TEST_F(EnvironmentTest, ADisabledAncestorDisablesTheButtonsAndReadersBelowIt) {
  // x: 0..20 "inner" (disabled by its group's ancestor, its own
  // `.disabled(false)` cannot undo that), 20..40 "outside" (enabled).
  show(HStack({.spacing = 0, .alignment = Alignment::top()},
              {VStack({.spacing = 0}, {HStack({.spacing = 0}, {button("inner").disabled(false)}),
                                       enabledProbe("inner")})
                   .disabled(true),
               VStack({.spacing = 0}, {button("outside"), enabledProbe("outside")})})
           .frame(100, 50, Alignment::topLeading()));
  // Both clicks fall inside a 20 × 20 button. The second one being logged shows that clicks at
  // this height do arrive, so the first was refused rather than missed.
  window_.click(screen(10, 10), true);
  window_.click(screen(30, 10), true);
  EXPECT_EQ(log_, (std::vector<std::string>{"outside"}));
  EXPECT_EQ(seen_, (std::vector<std::string>{"inner disabled", "outside enabled"}));
}

TEST_F(EnvironmentTest, DynamicColoursTakeTheSchemeInForceWhereTheyAreDrawn) {
  const std::string light = kPaper.light.hexString(), dark = kPaper.dark.hexString();
  struct Case {
    std::optional<ColorScheme> host;
    std::optional<ColorScheme> inner;  // a `.colorScheme` around the colour
    std::string expected;
  };
  // The last two rows set host and inner schemes against each other: the one nearest the colour
  // must win.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, light},  // no platform: the light appearance
      {ColorScheme::dark, std::nullopt, dark},
      {ColorScheme::dark, ColorScheme::light, light},
      {ColorScheme::light, ColorScheme::dark, dark},
  };
  for (const Case& c : cases) {
    // A plain colour and a filled shape each resolve the dynamic colour, so the expected hex has
    // to turn up twice.
    View paper = VStack({ColorView(kPaper).frame(10, 10), Capsule().fill(kPaper).frame(10, 10)});
    if (c.inner) paper = paper.colorScheme(*c.inner);
    const std::string dump = show(paper, c.host)->layoutDump();
    const std::string other = c.expected == light ? dark : light;
    // One shape drawn in the wrong scheme is enough to fail here, even if the other is right.
    EXPECT_EQ(dump.find(other), std::string::npos) << dump;
    const auto first = dump.find(c.expected);
    ASSERT_NE(first, std::string::npos) << dump;
    // Starting one past the first match makes this find a second occurrence instead of the same
    // one.
    EXPECT_NE(dump.find(c.expected, first + 1), std::string::npos) << "both shapes\n" << dump;
  }
}

TEST_F(EnvironmentTest, AForegroundGivenPerSchemeColoursTheText) {
  const DynamicColor ink{Color::black(), Color::white()};
  EXPECT_NE(show(Text("Ink").foregroundStyle(ink), ColorScheme::dark)
                ->layoutDump()
                .find("color=" + Color::white().hexString()),
            std::string::npos);
  EXPECT_NE(show(Text("Ink").foregroundStyle(ink), ColorScheme::light)
                ->layoutDump()
                .find("color=" + Color::black().hexString()),
            std::string::npos);
}

TEST_F(EnvironmentTest, TheSelectedTraitBelongsToTheLabelItIsAddedTo) {
  // The trait may stand outside the label or inside it; a sibling's trait
  // does not spread to its neighbours.
  show(HStack({ColorView(Color::red())
                   .frame(10, 10)
                   .accessibilityLabel("General")
                   .accessibilityAddTraits(AccessibilityTraits::selected()),
               ColorView(Color::red())
                   .frame(10, 10)
                   .accessibilityAddTraits(AccessibilityTraits::selected())
                   .accessibilityLabel("Bar"),
               ColorView(Color::red()).frame(10, 10).accessibilityLabel("Tools"),
               ColorView(Color::red())
                   .frame(10, 10)
                   .accessibilityAddTraits({.isSelected = false})
                   .accessibilityLabel("Files")}));
  EXPECT_EQ(accessibleLabels(window_),
            (std::vector<std::string>{"General", "Bar", "Tools", "Files"}));
  EXPECT_EQ(selectedAccessibleLabels(window_), (std::vector<std::string>{"General", "Bar"}));
  // Fatal on failure, because the next line dereferences the result.
  ASSERT_TRUE(window_.findAccessible("General"));
  EXPECT_TRUE(window_.findAccessible("General")->isSelected);
  EXPECT_TRUE(window_.findAccessible("Bar")->isSelected);
  EXPECT_FALSE(window_.findAccessible("Tools")->isSelected);
}

}  // namespace
}  // namespace ui
