// What the Quick Look panel draws of a file: a text file's first bytes as
// text (cut at a whole character), any other file as its picture, name and
// kind, all under a title bar with the file's name, in the appearance's
// colours.

#include "sim/quick_look_face.h"

#include <string>
#include <vector>

#include "platform/files.h"
#include "sim/file_icons_and_downloads.h"
#include "sim_fixture.h"

namespace sim {
namespace {

class QuickLookFaceTest : public SimTest {
 protected:
  QuickLookFace faceOf(const std::string& file, ui::ColorScheme scheme) {
    return QuickLookFace::of(mac_->fileSystem().homeDirectory() + "/" + file, {640, 480}, scheme,
                             mac_->simQuickLook());
  }
};

std::vector<std::string> contents(const QuickLookFace& face) {
  std::vector<std::string> out;
  for (const auto& t : face.texts) out.push_back(t.content);
  return out;
}

TEST_F(QuickLookFaceTest, ATextFileShowsItsTextAndAnyOtherFileItsPictureNameAndKind) {
  // 4095 letters and a two-byte character across the end of what is read.
  const std::string cut(4095, 'a');
  load(R"({"files": {"Documents/notes.txt": {"text": "Line one\nLine two"},
                     "Documents/long.txt": {"text": ")" +
       cut + R"(é"},
                     "Downloads/photo.png": {"size": 3000}}})");
  struct Case {
    const char* file;
    std::vector<std::string> texts;  // the title first
    bool hasPicture;
  };
  const Case cases[] = {
      {"Documents/notes.txt", {"notes.txt", "Line one\nLine two"}, false},
      {"Documents/long.txt", {"long.txt", cut}, false},
      // Filler that does not decode as a picture: the file's icon.
      {"Downloads/photo.png", {"photo.png", "photo.png", "PNG image"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const QuickLookFace face = faceOf(c.file, ui::ColorScheme::light);
    EXPECT_EQ(contents(face), c.texts);
    EXPECT_EQ(face.picture != nullptr, c.hasPicture);
    for (const auto& t : face.texts) {
      // Within the window, under or in the title bar.
      EXPECT_GE(t.frame.minX(), 0);
      EXPECT_LE(t.frame.maxX(), 640);
      EXPECT_LE(t.frame.maxY(), 480);
    }
  }
}

TEST_F(QuickLookFaceTest, ItsGroundAndTextsAreTheAppearances) {
  load(R"({"files": {"Documents/notes.txt": {"text": "notes"},
                     "Downloads/photo.png": {"size": 3000}}})");
  for (const char* file : {"Documents/notes.txt", "Downloads/photo.png"}) {
    SCOPED_TRACE(file);
    const QuickLookFace light = faceOf(file, ui::ColorScheme::light);
    const QuickLookFace dark = faceOf(file, ui::ColorScheme::dark);
    EXPECT_GT(light.body.r, 0.9);
    EXPECT_LT(dark.body.r, 0.25);
    ASSERT_EQ(light.texts.size(), dark.texts.size());
    for (std::size_t i = 0; i < light.texts.size(); ++i) {
      EXPECT_EQ(light.texts[i].color.r, 0) << light.texts[i].content;
      EXPECT_EQ(dark.texts[i].color.r, 1) << dark.texts[i].content;
    }
    EXPECT_NE(light.look, dark.look);
  }
}

}  // namespace
}  // namespace sim
