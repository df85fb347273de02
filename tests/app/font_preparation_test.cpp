// The panels' fonts are made while the program idles after launch: a stack
// opened then sets every text and symbol in a font that is made already, in
// both of its layouts.

#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "app/font_preparation.h"
#include "panelkit/floating_panel.h"
#include "shell_fixture.h"
#include "stacks/stack_controller.h"
#include "ui/renderer.h"
#include "ui/text.h"

namespace strandle {
namespace {

class FontPreparationTest : public ShellTest, public testing::WithParamInterface<StackLayout> {
 protected:
  // Every font the preparation makes, measured and drawn at the screens' scale.
  static std::set<ui::FontUse> prepared(double scale) {
    std::set<ui::FontUse> fonts;
    const FontPreparation::Fonts panels = FontPreparation::panelFonts();
    for (const auto& [family, list] : {std::pair{ui::kSystemFontFamily, &panels.text},
                                       std::pair{ui::kSymbolFontFamily, &panels.symbols}})
      for (const ui::Font& font : *list)
        for (const double at : {0.0, scale})
          fonts.insert({family, font.size, font.weight, font.design, at});
    return fonts;
  }
};

TEST_P(FontPreparationTest, AStackOpenedAfterLaunchSetsItsTextsInPreparedFonts) {
  boot();
  // Folders alone, made before launch: the simulated Mac draws the icons of
  // the bar's folders (with text of its own) at launch, none while the
  // panel opens.
  const std::string projects = mac().home() + "/Downloads/Projects";
  for (const char* name :
       {"Quarterly Reports 2026", "Photos", "a very long folder name that is cut"})
    std::filesystem::create_directories(projects + "/" + name);
  launch();
  EXPECT_FALSE(app_->delegate().fontPreparation().isDone());
  advance(base::Seconds(3));
  EXPECT_TRUE(app_->delegate().fontPreparation().isDone());

  const ui::FontUseRecord record;
  controller().stacks().toggle(
      {FileURL::fromPath(projects, true), StackArrangement::name, GetParam()}, {600, 0, 60, 60});
  advance(base::Seconds(0.5));
  FloatingPanel* panel = controller().stacks().panel();
  ASSERT_TRUE(panel && panel->isVisible());
  ui::renderWindow(*panel);  // as the screen shows it
  ASSERT_FALSE(record.uses().empty());
  const std::set<ui::FontUse> made = prepared(2);
  for (const ui::FontUse& use : record.uses())
    EXPECT_TRUE(made.contains(use)) << use.family << " " << use.size << " pt, weight "
                                    << static_cast<int>(use.weight) << ", at " << use.scale;
}

INSTANTIATE_TEST_SUITE_P(Layouts, FontPreparationTest,
                         testing::Values(StackLayout::grid, StackLayout::list));

}  // namespace
}  // namespace strandle
