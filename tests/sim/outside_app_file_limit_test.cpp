// The Mac's own services keep their files whatever the app holds open: with
// every descriptor the app may have taken, the preferences service still
// reads and writes its files, the Finder still empties the Trash and a
// download still lands, and the app still has no descriptor to spare.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "every_descriptor_taken.h"
#include "platform/all.h"
#include "sim/sim_fixture.h"
#include "ui/outside_app_file_limit.h"

namespace sim {
namespace {

namespace fs = std::filesystem;

using strandle::testing_support::EveryDescriptorTaken;

TEST(OutsideAppFileLimit, OpensPastTheAppsLimitAndGivesItBack) {
  EveryDescriptorTaken taken;
  ASSERT_FALSE(EveryDescriptorTaken::appCanOpen());
  {
    const ui::OutsideAppFileLimit room;
    {
      const ui::OutsideAppFileLimit nested;
      EXPECT_TRUE(EveryDescriptorTaken::appCanOpen());
    }
    EXPECT_TRUE(EveryDescriptorTaken::appCanOpen());
  }
  EXPECT_FALSE(EveryDescriptorTaken::appCanOpen());
}

class ServicesWithEveryDescriptorTakenTest : public SimTest {
 protected:
  std::string home(const std::string& path) const { return mac_->home() + "/" + path; }
};

TEST_F(ServicesWithEveryDescriptorTakenTest, TheMacsServicesStillReachTheirFiles) {
  struct Case {
    const char* what;
    std::function<void()> before;  // with descriptors to spare
    std::function<void()> act;     // with none
    std::function<void()> check;   // with descriptors to spare again
  };
  const Case cases[] = {
      {"the app's defaults are written", [] {},
       [] { platform::UserDefaults::standard().set("showsTips", false); },
       [&] {
         const auto plist =
             platform::readPlistFile(home("Library/Preferences/com.tarnell.Morvane.plist"));
         ASSERT_TRUE(plist);
         const auto* value = plist->find("showsTips");
         ASSERT_TRUE(value);
         EXPECT_EQ(*value, platform::PlistValue(false));
       }},
      {"a domain is read for the first time",
       [&] {
         ASSERT_TRUE(platform::writePlistFile(
             home("Library/Preferences/com.example.Other.plist"),
             platform::PlistValue(platform::PlistDict{{"colour", "teal"}})));
       },
       [&] {
         EXPECT_EQ(mac_->preferences().copyAppValue("colour", "com.example.Other"),
                   platform::PlistValue("teal"));
         EXPECT_FALSE(mac_->preferences().takeUnreadableFile("com.example.Other"));
       },
       [] {}},
      {"the Finder empties the Trash", [] {},
       [] {
         platform::Platform::current().appleEvents().send(
             "com.apple.finder", platform::fourCharCode("fndr"), platform::fourCharCode("empt"));
       },
       [&] { EXPECT_TRUE(fs::is_empty(home(".Trash"))); }},
      {"a download lands", [] {},
       [&] { perform(R"({"do": "download", "file": "Downloads/big.zip", "finish": true})"); },
       [&] { EXPECT_TRUE(fs::is_regular_file(home("Downloads/big.zip"))); }},
  };
  // The sanitizers check an object's dynamic type through a pipe the first
  // time they meet the type: a first pass with descriptors to spare lets them
  // meet every type before the pass that leaves none.
  for (const bool starved : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (starved ? ", every descriptor taken" : ""));
      load(R"({"permissions": {"automation": true},
               "files": {".Trash/box/inner/note.txt": {"text": "gone"}}})");
      c.before();
      {
        std::optional<EveryDescriptorTaken> taken;
        if (starved) taken.emplace();
        c.act();
        if (starved) {
          EXPECT_FALSE(EveryDescriptorTaken::appCanOpen());
        }
      }
      c.check();
    }
  }
}

}  // namespace
}  // namespace sim
