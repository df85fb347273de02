// The card face and the bubble content as layout dumps: a minimised window
// with and without its picture, an empty title, and the bubble's marks.

#include <memory>
#include <string>
#include <vector>

#include "previews/card_content.h"
#include "previews/preview_view.h"
#include "previews/screen_access_hint.h"
#include "previews/window_card.h"
#include "previews_fixture.h"
#include "ui/accessible_labels.h"
#include "ui/hosting_view.h"
#include "ui/renderer.h"
#include "ui/window.h"

namespace strandle {
namespace {

std::string dumpOf(ui::View view, base::Size size) {
  auto host = std::make_shared<ui::HostingView>(std::move(view));
  host->setFrame({0, 0, size.width, size.height});
  host->update();
  return host->layoutDump();
}

WindowPreview minimised(bool withPicture) {
  WindowPreview preview;
  preview.window.id = 7;
  preview.window.title = "Draft";
  preview.window.isMinimized = true;
  if (withPicture) preview.image = platform::Image::filled(416, 260, 0xFF3366AA);
  return preview;
}

TEST_F(PreviewsTest, AMinimisedWindowShowsItsFadedPictureOrTheMinimizedPlaceholder) {
  boot(desk(72));
  auto content = std::make_shared<CardContent>();
  content->setIcon(platform::Icon{});
  content->setPreview(minimised(true));
  const std::string withPicture = dumpOf(WindowCard{content, &previews()}.body(), {228, 174});
  EXPECT_NE(withPicture.find("opacity=0.6"), std::string::npos) << withPicture;
  EXPECT_EQ(withPicture.find("\"Minimized\""), std::string::npos);

  content->setPreview(minimised(false));
  const std::string without = dumpOf(WindowCard{content, &previews()}.body(), {228, 174});
  EXPECT_NE(without.find("\"Minimized\""), std::string::npos) << without;
  EXPECT_NE(without.find("width=40 height=40"), std::string::npos);  // the app icon, large
}

// The labels a card shows to Accessibility, hosted in a window.
std::vector<std::string> labelsOf(ui::View view) {
  ui::Window window("card");
  auto host = std::make_shared<ui::HostingView>(std::move(view));
  window.setFrame({0, 0, 228, 174});
  window.setContentView(host);
  window.orderFrontRegardless();
  host->update();
  return ui::accessibleLabels(window);
}

// A card is one element, a button, that reads its title and "Minimized".
TEST_F(PreviewsTest, ACardIsOneAccessibilityElementOfItsTitleAndState) {
  boot(desk(72));
  auto content = std::make_shared<CardContent>();
  content->setIcon(platform::Icon{});
  content->setPreview(minimised(false));
  EXPECT_EQ(labelsOf(WindowCard{content, &previews()}.body()),
            (std::vector<std::string>{"Draft, Minimized"}));
  content->setPreview(minimised(true));  // a picture: no placeholder text
  EXPECT_EQ(labelsOf(WindowCard{content, &previews()}.body()), (std::vector<std::string>{"Draft"}));
  content->setPreview(std::nullopt);  // a card of the pool says nothing
  EXPECT_EQ(labelsOf(WindowCard{content, &previews()}.body()), std::vector<std::string>{});
}

TEST_F(PreviewsTest, ACardWithoutATitleKeepsItsTitleLine) {
  boot(desk(72));
  auto content = std::make_shared<CardContent>();
  WindowPreview untitled;
  untitled.window.id = 8;
  content->setPreview(untitled);
  const std::string dump = dumpOf(WindowCard{content, &previews()}.body(), {228, 174});
  EXPECT_NE(dump.find("Text ["), std::string::npos);
  EXPECT_NE(dump.find("\" \""), std::string::npos) << dump;
  EXPECT_NE(dump.find("height=18"), std::string::npos);
  EXPECT_EQ(dump.find("Close Window"), std::string::npos);  // only while hovered
}

// An icon whose artwork is red above and blue below: a flat square in the
// icon's colour (grey here) shows neither.
platform::Icon twoToneIcon() {
  auto image = std::make_shared<platform::Image>();
  image->width = image->height = 128;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) image->pixels.push_back(y < 64 ? 0xFFFF0000 : 0xFF0000FF);
  return platform::Icon{0xFF808080, "/Applications/Two.app", image};
}

TEST_F(PreviewsTest, TheCardDrawsTheAppsIconPictureInTheTitleLineAndThePlaceholder) {
  boot(desk(72));
  struct Case {
    const char* name;
    base::Point top, bottom;  // in the icon's upper and lower half, in points
  };
  // The title line's 16-point icon sits at (10, 11); the placeholder's
  // 40-point icon in the middle of the picture area (10, 34, 208, 130).
  const Case cases[] = {{"TitleLine", {18, 14}, {18, 24}}, {"Placeholder", {114, 85}, {114, 113}}};
  auto content = std::make_shared<CardContent>();
  content->setIcon(twoToneIcon());
  WindowPreview preview;
  preview.window.id = 9;
  preview.window.title = "Notes";
  content->setPreview(preview);
  const ui::Bitmap card = ui::renderView(WindowCard{content, &previews()}.body(), {228, 174}, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ui::Color top = card.pixel(static_cast<int>(c.top.x), static_cast<int>(c.top.y));
    const ui::Color bottom = card.pixel(static_cast<int>(c.bottom.x), static_cast<int>(c.bottom.y));
    EXPECT_GT(top.r, 0.9);
    EXPECT_LT(top.b, 0.1);
    EXPECT_GT(bottom.b, 0.9);
    EXPECT_LT(bottom.r, 0.1);
  }
}

TEST_F(PreviewsTest, TheBubbleShowsItsTitleAndMarkAtTheirIdealSize) {
  boot(desk(72));
  PreviewModel& model = previews().model();
  model.setTitle("A title far longer than any tile it could stand above");
  model.setMark(LabelMark::pin);
  const std::string dump = dumpOf(PreviewView{&model, &previews()}.body(), {100, 30});
  EXPECT_NE(dump.find("\"A title far longer than any tile it could stand above\""),
            std::string::npos);
  EXPECT_NE(dump.find("rotation=0.79"), std::string::npos) << dump;  // the pin, tilted
  EXPECT_NE(dump.find("top=6 leading=12 bottom=6 trailing=12"), std::string::npos);
}

TEST_F(PreviewsTest, TheHintsOpenSettingsIsInTheAppearancesLinkColour) {
  boot(desk(72));
  for (const auto scheme : {ui::ColorScheme::light, ui::ColorScheme::dark}) {
    auto host = std::make_shared<ui::HostingView>(ScreenAccessHint{}.body());
    host->appearance = scheme;
    host->setFrame({0, 0, 400, 30});
    host->update();
    const std::string dump = host->layoutDump();
    // The link's text, not the button's label.
    const std::size_t at = dump.find("\"Open Settings\" font=");
    ASSERT_NE(at, std::string::npos) << dump;
    const std::string line = dump.substr(at, dump.find('\n', at) - at);
    EXPECT_NE(line.find("color=" + ui::DynamicColor::link().resolve(scheme).hexString()),
              std::string::npos)
        << line;
  }
  // The platform's link blue, lighter in dark.
  EXPECT_EQ(ui::DynamicColor::link().light.hexString(), "#0068DA");
  EXPECT_EQ(ui::DynamicColor::link().dark.hexString(), "#419CFF");
}

}  // namespace
}  // namespace strandle
