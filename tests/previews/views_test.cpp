// The card face and the bubble content as layout dumps: a minimised window
// with and without its picture, an empty title, and the bubble's marks.

#include <memory>
#include <string>

#include "previews/card_content.h"
#include "previews/preview_view.h"
#include "previews/window_card.h"
#include "previews_fixture.h"
#include "ui/hosting_view.h"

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

}  // namespace
}  // namespace strandle
