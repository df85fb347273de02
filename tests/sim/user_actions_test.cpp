// What the user does that the simulated Mac carries out itself: copying in
// another app, and apps that report less about themselves than most.

#include <gtest/gtest.h>

#include "platform/all.h"
#include "sim/sim_fixture.h"
#include "ui/bitmap.h"

namespace sim {
namespace {

// Plays copy actions given as JSON and reads the general pasteboard back, and checks how running
// apps with missing details appear to the workspace. Each test calls load first, since perform and
// the platform lookups both need the Mac it creates.
class UserActionsTest : public SimTest {
 protected:
  // Returns a copy, so a test must call it again after a further copy action to see the new items.
  std::vector<platform::PasteboardItem> copied() {
    return platform::Platform::current().pasteboards().general().items();
  }
  static std::string text(const platform::PlistData& data) {
    return std::string(data.begin(), data.end());
  }
};

TEST_F(UserActionsTest, CopyWritesTextPicturesAndHomeFilesFromTheAppThatCopies) {
  load(R"({"apps": [{"bundle": "com.apple.TextEdit", "name": "TextEdit"}]})");
  scheduler_.advanceBy(std::chrono::seconds(1));
  perform(R"({"do": "copy", "app": "com.apple.TextEdit", "text": "hello",
              "image": {"color": "#FF0000", "size": [20, 10]}})");
  // The copy also brings the named app to the front. Its text and picture are two forms of a
  // single item.
  EXPECT_EQ(mac_->frontmostBundle(), "com.apple.TextEdit");
  auto items = copied();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(text(items[0].at(platform::pbtype::kString)), "hello");
  const auto& png = items[0].at(platform::pbtype::kPNG);
  const auto picture = ui::Bitmap::decodePNG(std::vector<std::uint8_t>(png.begin(), png.end()));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->pixelWidth(), 20);
  EXPECT_EQ(picture->pixelHeight(), 10);

  // Relative paths are under the home folder; each file is an item of its own.
  perform(R"({"do": "copy", "files": ["Documents/a b.txt", "/Applications/Safari.app"]})");
  // The second copy replaces the first: two files give two items, not three.
  items = copied();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(text(items[0].at(platform::pbtype::kFileURL)),
            "file://" + mac_->home() + "/Documents/a%20b.txt");
  // Searching backwards from position 0 can match only at the start, so this is a prefix test that
  // also accepts a trailing slash.
  EXPECT_EQ(
      text(items[1].at(platform::pbtype::kFileURL)).rfind("file:///Applications/Safari.app", 0),
      0u);
}

TEST_F(UserActionsTest, CopyFromAnAppThatDoesNotRunIsAnError) {
  load("{}");
  // Nothing runs in an empty scenario, so the app cannot copy. The next action fails because its
  // image is a string, not an object, and that must also surface as a ScenarioError rather than
  // the JSON library's own exception.
  EXPECT_THROW(perform(R"({"do": "copy", "app": "com.apple.Notes", "text": "x"})"), ScenarioError);
  EXPECT_THROW(perform(R"({"do": "copy", "image": "red"})"), ScenarioError);
}

TEST_F(UserActionsTest, AnAppCanRunWithoutABundleIdentifierNameOrBundle) {
  load(R"({"apps": [{"bundle": "tool", "path": "/usr/local/Tool.app",
                     "reportsBundleIdentifier": false, "reportsName": false},
                    {"bundle": "com.example.Bare", "reportsBundleURL": false}]})");
  auto& p = platform::Platform::current();
  std::map<std::string, platform::RunningApplicationRef> byPath;
  for (const auto& app : p.workspace().runningApplications()) {
    // Apps are matched by process identifier because they may report no bundle identifier; the
    // scenario's "bundle" value still keys the Mac's own table.
    if (app->processIdentifier() == mac_->apps().at("tool").pid) byPath["tool"] = app;
    if (app->processIdentifier() == mac_->apps().at("com.example.Bare").pid) byPath["bare"] = app;
  }
  // Stops the test if either app was not found, since operator[] below would insert an empty
  // reference and then dereference it.
  ASSERT_EQ(byPath.size(), 2u);
  EXPECT_FALSE(byPath["tool"]->bundleIdentifier());
  EXPECT_FALSE(byPath["tool"]->localizedName());
  EXPECT_EQ(byPath["tool"]->bundleURL(), "/usr/local/Tool.app");
  // The file system still names the app from its path, although the running app reports no name.
  EXPECT_EQ(p.fileSystem().displayName("/usr/local/Tool.app"), "Tool");
  EXPECT_FALSE(p.fileSystem().bundleIdentifier("/usr/local/Tool.app"));
  EXPECT_EQ(byPath["bare"]->bundleIdentifier(), "com.example.Bare");
  EXPECT_FALSE(byPath["bare"]->bundleURL());
}

}  // namespace
}  // namespace sim
