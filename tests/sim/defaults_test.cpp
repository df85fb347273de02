// User defaults are real binary property lists that other readers understand.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "allocation_limit.h"
#include "binary_string_list.h"
#include "platform/all.h"
#include "platform/binary_plist_expansion.h"
#include "run_program.h"
#include "sim/sim_fixture.h"
#include "unreadable_dock_files.h"

namespace sim {
namespace {

using strandle::testing_support::runProgram;

class DefaultsTest : public SimTest {};

TEST_F(DefaultsTest, PythonPlistlibReadsWhatWeWrite) {
  load("{}");
  auto defaults = platform::UserDefaults::standard();
  defaults.set("mode", "morvane");
  defaults.set("barHeight", 72);
  defaults.set("glassBlur", 0.5);
  defaults.set("showsTrash", true);
  defaults.set("shelf", platform::PlistData{'[', ']'});
  defaults.set("tools", platform::PlistArray{"clipboard", "settings"});
  const std::string plist = mac_->home() + "/Library/Preferences/" + defaults.domain() + ".plist";
  const std::string out = mac_->home() + "/python-out.txt";
  const std::string script =
      "import plistlib,sys,json\n"
      "d=plistlib.load(open(sys.argv[1],'rb'))\n"
      "d['shelf']=d['shelf'].decode()\n"
      "print(json.dumps(d,sort_keys=True))\n";
  ASSERT_EQ(runProgram({"python3", "-c", script, plist}, out), 0);
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(),
            "{\"barHeight\": 72, \"glassBlur\": 0.5, \"mode\": \"morvane\", \"shelf\": \"[]\", "
            "\"showsTrash\": true, \"tools\": [\"clipboard\", \"settings\"]}\n");
}

TEST_F(DefaultsTest, WrongTypeReadsAbsentAndRemoveForgets) {
  load(R"({"defaults": {"com.tarnell.Morvane": {"barHeight": "tall", "mode": "systemDock"}}})");
  auto defaults = platform::UserDefaults::standard();
  EXPECT_FALSE(defaults.number("barHeight"));
  EXPECT_EQ(defaults.string("mode"), "systemDock");
  defaults.remove("mode");
  EXPECT_TRUE(defaults.synchronize());
  EXPECT_FALSE(defaults.object("mode"));
}

// A whole number in a desk's defaults past what an int64 holds is the real
// nearest it, not a negative number wrapped round; one an int64 holds stays
// an integer.
TEST_F(DefaultsTest, AWholeNumberPastTheIntegersIsKeptAsTheRealNearestIt) {
  load(R"({"defaults": {"com.tarnell.Morvane": {"islandPadding": 9223372036854775808,
           "barHeight": 18446744073709551615, "islandInset": 9223372036854775807,
           "glassBlur": -9223372036854775808}}})");
  auto defaults = platform::UserDefaults::standard();
  EXPECT_EQ(defaults.object("islandPadding"), platform::PlistValue(0x1p63));
  EXPECT_EQ(defaults.object("barHeight"), platform::PlistValue(0x1p64));
  EXPECT_EQ(defaults.object("islandInset"),
            platform::PlistValue(std::numeric_limits<std::int64_t>::max()));
  EXPECT_EQ(defaults.object("glassBlur"),
            platform::PlistValue(std::numeric_limits<std::int64_t>::min()));
}

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What the user had is never written over: each unreadable file gets a name
// of its own beside the new one, and is logged once.
TEST_F(DefaultsTest, BrokenFileReadsEmptyAndIsKeptAsideBeforeTheNextWrite) {
  load("{}");
  auto defaults = platform::UserDefaults::standard();
  const std::string plist = mac_->home() + "/Library/Preferences/" + defaults.domain() + ".plist";
  defaults.set("mode", "systemDock");
  const std::string whole = contents(plist);
  const std::vector<std::string> broken = {whole.substr(0, whole.size() / 2), "not a plist"};
  for (std::size_t i = 0; i < broken.size(); ++i) {
    std::ofstream(plist, std::ios::binary | std::ios::trunc) << broken[i];
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_FALSE(defaults.object("mode"));
    defaults.set("barHeight", 80);
    defaults.set("mode", "morvane");
    const auto stored = platform::readPlistFile(plist);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->find("mode")->string(), "morvane");
  }
  EXPECT_EQ(contents(plist + ".broken"), broken[0]);
  EXPECT_EQ(contents(plist + ".broken-2"), broken[1]);
  int logged = 0;
  for (const auto& entry : mac_->logEntries())
    logged +=
        entry.category == "Diagnostics" && entry.level == base::LogLevel::defaultLevel &&
        entry.message.find(defaults.domain() + ".plist could not be read") != std::string::npos;
  EXPECT_EQ(logged, 2);
}

// A binary settings list {"mode": "morvane", "big": [`count` references to
// one string of `length` bytes]}, as the Mac's writer shares equal strings.
std::string settingsWithSharedString(int count, int length) {
  std::string out = "bplist00";
  std::vector<std::uint32_t> offsets;
  const auto object = [&](std::string bytes) {
    offsets.push_back(static_cast<std::uint32_t>(out.size()));
    out += bytes;
  };
  const auto big16 = [](int n) { return std::string{char(n >> 8), char(n & 0xFF)}; };
  object(std::string("\xD2\x01\x02\x03\x04", 5));  // the keys, then their values
  object("\x54mode");
  object(
      "\x53"
      "big");
  object("\x57morvane");
  object("\xAF\x11" + big16(count) + std::string(static_cast<std::size_t>(count), '\x05'));
  object("\x5F\x11" + big16(length) + std::string(static_cast<std::size_t>(length), 'x'));
  const auto table = static_cast<std::uint32_t>(out.size());
  for (const std::uint32_t at : offsets)
    for (int shift = 24; shift >= 0; shift -= 8) out += char(at >> shift & 0xFF);
  out += std::string(6, '\0');
  out += "\x04\x01";  // offsets of 4 bytes, references of 1
  const auto eight = [](std::uint64_t n) {
    std::string b;
    for (int shift = 56; shift >= 0; shift -= 8) b += char(n >> shift & 0xFF);
    return b;
  };
  out += eight(offsets.size()) + eight(0) + eight(table);
  return out;
}

// A valid settings file whose references share one string is read however
// larger than its file its values are; one whose values would pass what a
// read may make (64 MiB) is no broken file: it stays where it is, is never
// written over, and the log says why.
TEST_F(DefaultsTest, AValidFileIsReadOrLeftAsItIsNeverMovedAside) {
  load("{}");
  auto defaults = platform::UserDefaults::standard();
  const std::string plist = mac_->home() + "/Library/Preferences/" + defaults.domain() + ".plist";
  defaults.set("barHeight", 80);

  const std::string shared = settingsWithSharedString(1200, 1000);  // 1.2 MB of values
  EXPECT_LT(shared.size(), 2500u);
  std::ofstream(plist, std::ios::binary | std::ios::trunc) << shared;
  EXPECT_TRUE(defaults.synchronize());
  EXPECT_EQ(defaults.string("mode"), "morvane");
  ASSERT_TRUE(defaults.array("big"));
  EXPECT_EQ(defaults.array("big")->size(), 1200u);
  defaults.set("barHeight", 90);
  EXPECT_EQ(platform::readPlistFile(plist)->find("barHeight")->integer(), 90);
  EXPECT_FALSE(std::filesystem::exists(plist + ".broken"));

  const std::string tooLarge = settingsWithSharedString(40000, 2000);  // 80 MB of values
  std::ofstream(plist, std::ios::binary | std::ios::trunc) << tooLarge;
  const std::size_t before = mac_->logEntries().size();
  EXPECT_TRUE(defaults.synchronize());
  EXPECT_FALSE(defaults.object("mode"));
  defaults.set("barHeight", 100);
  EXPECT_EQ(contents(plist), tooLarge);
  EXPECT_FALSE(std::filesystem::exists(plist + ".broken"));
  std::vector<std::string> logged;
  for (std::size_t i = before; i < mac_->logEntries().size(); ++i)
    logged.push_back(mac_->logEntries()[i].message);
  EXPECT_EQ(logged, std::vector<std::string>{"the settings file " + defaults.domain() +
                                             ".plist is too large to read (its values would take "
                                             "more than 64 MiB); it stays as it is and its "
                                             "settings are not written over"});
}

// The log lines written since `before`.
std::vector<std::string> loggedSince(const SimulatedMac& mac, std::size_t before) {
  std::vector<std::string> logged;
  for (std::size_t i = before; i < mac.logEntries().size(); ++i)
    logged.push_back(mac.logEntries()[i].message);
  return logged;
}

// A settings file nested 25,000 arrays deep under one key (375 KB of text)
// ended every start; it cannot be parsed, so it is moved aside as any
// broken file is and the program starts empty.
TEST_F(DefaultsTest, ASettingsFileNestedTooDeepIsMovedAsideAsBroken) {
  load("{}");
  auto defaults = platform::UserDefaults::standard();
  const std::string plist = mac_->home() + "/Library/Preferences/" + defaults.domain() + ".plist";
  std::string xml =
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>mode</key>"
      "<string>systemDock</string><key>deep</key>";
  for (int i = 0; i < 25000; ++i) xml += "<array>";
  for (int i = 0; i < 25000; ++i) xml += "</array>";
  xml += "</dict></plist>";
  std::ofstream(plist, std::ios::binary | std::ios::trunc) << xml;
  EXPECT_TRUE(defaults.synchronize());
  EXPECT_FALSE(defaults.object("mode"));
  defaults.set("barHeight", 90);
  EXPECT_TRUE(contents(plist + ".broken") == xml);
  EXPECT_EQ(platform::readPlistFile(plist),
            platform::PlistValue(platform::PlistDict{{"barHeight", 90}}));
}

// A settings file of 3.5 million shared numbers in a few kilobytes took
// seconds and most of a gigabyte at every start. Weighed at what its values
// take it is too large to read, known at little cost, and left as it is.
TEST_F(DefaultsTest, ASettingsFileOfMillionsOfSharedNumbersIsTooLargeToReadAtLittleCost) {
  using strandle::testing_support::arrayObject;
  using strandle::testing_support::binaryList;
  load("{}");
  auto defaults = platform::UserDefaults::standard();
  const std::string plist = mac_->home() + "/Library/Preferences/" + defaults.domain() + ".plist";
  // {"mode": "morvane", "big": [2,000 × [1,750 × 7]]}
  const auto list = binaryList({{0xD2, 0, 1, 0, 2, 0, 3, 0, 4},
                                {0x54, 'm', 'o', 'd', 'e'},
                                {0x53, 'b', 'i', 'g'},
                                {0x57, 'm', 'o', 'r', 'v', 'a', 'n', 'e'},
                                arrayObject(std::vector<int>(2000, 5)),
                                arrayObject(std::vector<int>(1750, 6)),
                                {0x10, 7}});
  EXPECT_LT(list.size(), 8000u);
  std::ofstream(plist, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(list.data()), static_cast<std::streamsize>(list.size()));
  EXPECT_TRUE(strandle::testing_support::withinAllocations(
      16 << 20, [&] { return defaults.synchronize() && !defaults.object("mode"); }));
  const std::size_t before = mac_->logEntries().size();
  EXPECT_TRUE(defaults.synchronize());
  defaults.set("barHeight", 90);
  EXPECT_TRUE(contents(plist) == std::string(list.begin(), list.end()));
  EXPECT_FALSE(std::filesystem::exists(plist + ".broken"));
  EXPECT_EQ(loggedSince(*mac_, before),
            std::vector<std::string>{"the settings file " + defaults.domain() +
                                     ".plist is too large to read (its values would take more "
                                     "than 64 MiB); it stays as it is and its settings are not "
                                     "written over"});
}

// A file read at one start is never written so that the next start
// refuses it: a setting that would take the file past what a read may make
// is not stored, the file stays as it is and readable, and the log names
// the key that takes the room.
TEST_F(DefaultsTest, ASettingThatWouldTakeTheFilePastWhatAReadMayMakeIsNotStored) {
  load("{}");
  auto defaults = platform::UserDefaults::standard();
  const std::string plist = mac_->home() + "/Library/Preferences/" + defaults.domain() + ".plist";
  // Fifteen equal strings of 1 MiB, which the writer shares, and a pad that
  // brings the file to 200 bytes under the bound.
  const auto settings = [](std::size_t pad) {
    return platform::PlistValue(platform::PlistDict{
        {"barHeight", 90},
        {"big", platform::PlistArray(15, std::string(std::size_t{1} << 20, 'b'))},
        {"pad", std::string(pad, 'p')}});
  };
  const std::uint64_t empty = *platform::binaryPlistExpansion(platform::encodePlist(settings(0)));
  const std::size_t pad = (platform::kReadBound - 200 - empty) / platform::kContentsCopies;
  const platform::PlistData bytes = platform::encodePlist(settings(pad));
  ASSERT_LT(bytes.size(), std::size_t{2} << 20);  // the strings are shared
  ASSERT_LE(*platform::binaryPlistExpansion(bytes), platform::kReadBound - 200);
  ASSERT_GT(*platform::binaryPlistExpansion(bytes), platform::kReadBound - 210);
  std::ofstream(plist, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));

  EXPECT_TRUE(defaults.synchronize());
  EXPECT_EQ(defaults.integer("barHeight"), 90);
  defaults.set("barHeight", 100);  // a number for a number: the file still reads
  const std::string written = contents(plist);
  EXPECT_EQ(platform::readPlistFile(plist)->find("barHeight")->integer(), 100);

  const std::size_t before = mac_->logEntries().size();
  defaults.set("mode", "systemDock");
  EXPECT_FALSE(defaults.object("mode"));
  EXPECT_TRUE(contents(plist) == written);
  const auto logged = loggedSince(*mac_, before);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0], "the setting \"mode\" is not stored: the settings file " +
                           defaults.domain() +
                           ".plist would not be read back with it; \"big\" alone takes 61 MiB "
                           "of the 64 MiB a read may make");
  // The next start reads the file as the user left it.
  EXPECT_TRUE(defaults.synchronize());
  EXPECT_EQ(defaults.integer("barHeight"), 100);
}

// "Too large to read" is for a settings file that would be read but for
// its size: a list past the bound that the library would not parse (an
// object of a kind no reader knows; in text 300,000 "<true/>" and a string
// with no key, text between two elements, an entity it does not know), or
// whose root is no dictionary, is no settings file at any weight. It is
// moved aside as a small broken file is, and the program starts empty; the
// same dictionary whole stays as it is.
TEST_F(DefaultsTest, AFilePastTheBoundIsTooLargeToReadOnlyAsSettingsThatWouldBeRead) {
  using strandle::testing_support::arrayObject;
  using strandle::testing_support::binaryList;
  using strandle::testing_support::sharedReferences;
  load("{}");
  auto defaults = platform::UserDefaults::standard();
  const std::string plist = mac_->home() + "/Library/Preferences/" + defaults.domain() + ".plist";
  // {"big": [2,000 × [2,000 × "x"]], "odd": an object of kind 9}
  const auto odd = binaryList({{0xD2, 0, 1, 0, 2, 0, 3, 0, 4},
                               {0x53, 'b', 'i', 'g'},
                               {0x53, 'o', 'd', 'd'},
                               arrayObject(std::vector<int>(2000, 5)),
                               {0x90},
                               arrayObject(std::vector<int>(2000, 6)),
                               {0x51, 'x'}});
  const auto shared = sharedReferences({40000}, std::string(2000, 'z'));
  // 300,000 "<true/>" under keys in a dictionary, or in an array.
  std::string settings = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>";
  std::string array = "<?xml version=\"1.0\"?><plist version=\"1.0\"><array>";
  for (int i = 0; i < 300000; ++i) {
    settings += "<key>k</key><true/>";
    array += "<true/>";
  }
  const struct {
    const char* name;
    std::string file;
    bool isTooLarge = false;
  } cases[] = {
      {"binary: an object of a kind no reader knows", std::string(odd.begin(), odd.end())},
      {"text: a string with no key before it", settings + "<string>x</string></dict></plist>"},
      {"text: text between two elements", settings + "stray<key>k</key><true/></dict></plist>"},
      {"text: an entity the library does not know",
       settings + "<key>e</key><string>a&bogus;b</string></dict></plist>"},
      {"binary: an array of shared strings", std::string(shared.begin(), shared.end())},
      {"text: an array", array + "</array></plist>"},
      {"text: a dictionary, whole", settings + "</dict></plist>", true},
  };
  for (const auto& c : cases) {
    std::ofstream(plist, std::ios::binary | std::ios::trunc) << c.file;
    const std::size_t before = mac_->logEntries().size();
    EXPECT_TRUE(defaults.synchronize()) << c.name;
    EXPECT_FALSE(defaults.object("big")) << c.name;
    defaults.set("barHeight", 90);
    if (c.isTooLarge) {
      EXPECT_TRUE(contents(plist) == c.file) << c.name;
      EXPECT_FALSE(std::filesystem::exists(plist + ".broken")) << c.name;
      EXPECT_EQ(loggedSince(*mac_, before),
                std::vector<std::string>{"the settings file " + defaults.domain() +
                                         ".plist is too large to read (its values would take "
                                         "more than 64 MiB); it stays as it is and its settings "
                                         "are not written over"})
          << c.name;
      continue;
    }
    EXPECT_TRUE(contents(plist + ".broken") == c.file) << c.name;
    EXPECT_EQ(loggedSince(*mac_, before),
              std::vector<std::string>{"the settings file " + defaults.domain() +
                                       ".plist could not be read; kept as " + defaults.domain() +
                                       ".plist.broken, starting empty"})
        << c.name;
    const auto stored = platform::readPlistFile(plist);
    EXPECT_EQ(stored, platform::PlistValue(platform::PlistDict{{"barHeight", 90}})) << c.name;
    std::filesystem::remove(plist + ".broken");
  }
}

// A file too large to read that is replaced by a broken one while the
// program runs is told again, now as broken, and moved aside.
TEST_F(DefaultsTest, AFileTooLargeToReadReplacedByABrokenOneIsMovedAsideAsBroken) {
  load("{}");
  auto defaults = platform::UserDefaults::standard();
  const std::string plist = mac_->home() + "/Library/Preferences/" + defaults.domain() + ".plist";
  std::string tooLarge = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>";
  for (int i = 0; i < 300000; ++i) tooLarge += "<key>k</key><true/>";
  tooLarge += "</dict></plist>";
  std::ofstream(plist, std::ios::binary | std::ios::trunc) << tooLarge;
  EXPECT_TRUE(defaults.synchronize());
  defaults.set("barHeight", 90);
  EXPECT_TRUE(contents(plist) == tooLarge);

  std::ofstream(plist, std::ios::binary | std::ios::trunc) << "bplist00 cut short";
  EXPECT_FALSE(defaults.synchronize());  // 90 was not stored
  defaults.set("barHeight", 80);
  EXPECT_EQ(contents(plist + ".broken"), "bplist00 cut short");
  EXPECT_EQ(platform::readPlistFile(plist),
            platform::PlistValue(platform::PlistDict{{"barHeight", 80}}));
}

// Another program's file is not the program's to move; it is not written over either.
TEST_F(DefaultsTest, ABrokenFileOfAnotherDomainIsNeverWrittenOver) {
  load("{}");
  const std::string plist = mac_->home() + "/Library/Preferences/com.example.Editor.plist";
  std::ofstream(plist, std::ios::binary) << "bplist00 cut short";
  const platform::UserDefaults editor(mac_->preferences(), "com.example.Editor");
  EXPECT_FALSE(editor.object("fontSize"));
  editor.set("fontSize", 12);
  EXPECT_EQ(contents(plist), "bplist00 cut short");
  EXPECT_FALSE(std::filesystem::exists(plist + ".broken"));
}

// A domain whose file is there but is not read copies as one without the
// key; the read that tells them apart says which it is, as long as the file
// stays there.
TEST_F(DefaultsTest, AValueOfAFileThatIsNotReadIsToldApartFromAnAbsentOne) {
  for (const auto& file : strandle::testing_support::unreadableDockFiles()) {
    SCOPED_TRACE(file.name);
    load(R"({"defaults": {"com.example.Editor": {"fontSize": 12}}})");
    auto& preferences = mac_->preferences();
    const std::string plist = mac_->home() + "/Library/Preferences/com.example.Editor.plist";
    const auto read = preferences.readAppValue("fontSize", "com.example.Editor");
    EXPECT_EQ(read.value, platform::PlistValue(12));
    EXPECT_FALSE(read.unreadableFile);
    EXPECT_FALSE(preferences.readAppValue("theme", "com.example.Editor").unreadableFile);

    file.make(plist);
    EXPECT_TRUE(preferences.appSynchronize("com.example.Editor"));
    EXPECT_FALSE(preferences.copyAppValue("fontSize", "com.example.Editor"));
    for (const char* key : {"fontSize", "theme"}) {
      const auto unread = preferences.readAppValue(key, "com.example.Editor");
      EXPECT_FALSE(unread.value) << key;
      ASSERT_TRUE(unread.unreadableFile) << key;
      EXPECT_EQ(unread.unreadableFile->path, plist);
      EXPECT_FALSE(unread.unreadableFile->isTooLarge);
    }

    std::filesystem::remove_all(plist);
    EXPECT_TRUE(preferences.appSynchronize("com.example.Editor"));
    const auto gone = preferences.readAppValue("fontSize", "com.example.Editor");
    EXPECT_FALSE(gone.value);
    EXPECT_FALSE(gone.unreadableFile);
  }
}

// A domain's file that is a link to nothing, or a loop of links, holds no
// file: the domain reads as missing, with nothing to tell of, and a write
// makes the file in the link's place (the name the link led to is not made).
TEST_F(DefaultsTest, AFileThatLinksToNothingIsMissingAndAWriteMakesIt) {
  for (const auto& link : strandle::testing_support::linksToNoFile()) {
    SCOPED_TRACE(link.name);
    load("{}");
    auto& preferences = mac_->preferences();
    const std::string plist = mac_->home() + "/Library/Preferences/com.example.Editor.plist";
    link.make(plist);
    EXPECT_TRUE(preferences.appSynchronize("com.example.Editor"));
    const auto read = preferences.readAppValue("fontSize", "com.example.Editor");
    EXPECT_FALSE(read.value);
    EXPECT_FALSE(read.unreadableFile);
    EXPECT_FALSE(preferences.takeUnreadableFile("com.example.Editor"));

    preferences.setAppValue("fontSize", 14, "com.example.Editor");
    EXPECT_TRUE(preferences.appSynchronize("com.example.Editor"));
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(plist)));
    EXPECT_EQ(platform::readPlistFile(plist),
              platform::PlistValue(platform::PlistDict{{"fontSize", 14}}));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(plist + ".gone")));
    EXPECT_EQ(preferences.copyAppValue("fontSize", "com.example.Editor"), platform::PlistValue(14));
  }
}

// A Mac started on a home whose Dock file is a link to no file starts with
// the link in place, for the program to find: the Dock's domain is written
// while the home is laid out only where the desk sets the tiles.
TEST_F(DefaultsTest, AHomesDockFileThatLinksToNoFileStaysUnlessTheDeskSetsTheTiles) {
  struct Desk {
    const char* json;
    bool keepsLink;
  };
  const Desk desks[] = {{"{}", true},
                        {R"({"dock": {"persistent-apps": null}})", true},
                        {R"({"dock": {"persistent-apps": ["com.apple.Safari"]}})", false}};
  for (const Desk& desk : desks) {
    for (const auto& link : strandle::testing_support::linksToNoFile()) {
      SCOPED_TRACE(std::string(desk.json) + " " + link.name);
      std::string home = (std::filesystem::temp_directory_path() / "dock-link-XXXXXX").string();
      ASSERT_NE(::mkdtemp(home.data()), nullptr);
      const std::string dockFile = home + "/Library/Preferences/com.apple.dock.plist";
      std::filesystem::create_directories(home + "/Library/Preferences");
      link.make(dockFile);
      load(desk.json, Options{home});
      EXPECT_EQ(std::filesystem::is_symlink(std::filesystem::symlink_status(dockFile)),
                desk.keepsLink);
      TearDown();
      std::filesystem::remove_all(home);
    }
  }
}

// A value set where it cannot be stored is not taken for stored: the next
// synchronize says so and forgets it, and the file stays as it was.
TEST_F(DefaultsTest, ASynchronizeSaysWhenWhatWasSetWasNotStored) {
  for (const auto& file : strandle::testing_support::unreadableDockFiles()) {
    SCOPED_TRACE(file.name);
    load("{}");
    auto& preferences = mac_->preferences();
    const std::string plist = mac_->home() + "/Library/Preferences/com.example.Editor.plist";
    file.make(plist);
    const std::string before = contents(plist);
    preferences.setAppValue("fontSize", 14, "com.example.Editor");
    EXPECT_FALSE(preferences.appSynchronize("com.example.Editor"));
    EXPECT_FALSE(preferences.copyAppValue("fontSize", "com.example.Editor"));
    EXPECT_TRUE(contents(plist) == before);
    EXPECT_TRUE(preferences.appSynchronize("com.example.Editor"));

    // Once the file is gone, what is set is stored again.
    std::filesystem::remove_all(plist);
    preferences.setAppValue("fontSize", 14, "com.example.Editor");
    EXPECT_TRUE(preferences.appSynchronize("com.example.Editor"));
    EXPECT_EQ(platform::readPlistFile(plist),
              platform::PlistValue(platform::PlistDict{{"fontSize", 14}}));
  }
}

// A run stopped mid-write leaves its temporary file; the next run removes
// its own and nothing else.
TEST_F(DefaultsTest, TemporaryFilesOfStoppedWritesGoAtTheFirstRead) {
  load("{}");
  const std::string folder = mac_->home() + "/Library/Preferences/";
  const std::string plist = folder + "com.tarnell.Morvane.plist";
  std::filesystem::create_directories(folder);
  const std::vector<std::pair<std::string, bool>> files = {
      {plist + ".tmp-a1B2c3", false},
      {plist + ".tmp-ZZZZZZ", false},
      {plist + ".tmp-abc", true},
      {plist + ".tmp-abcdefg", true},
      {folder + "history.json.tmp-a1B2c3", true},
      {folder + "notes.txt", true},
  };
  for (const auto& [path, kept] : files) std::ofstream(path) << "x";
  std::filesystem::create_directory(plist + ".tmp-Folder");
  EXPECT_FALSE(platform::UserDefaults::standard().object("mode"));
  for (const auto& [path, kept] : files) EXPECT_EQ(std::filesystem::exists(path), kept) << path;
  EXPECT_TRUE(std::filesystem::is_directory(plist + ".tmp-Folder"));
}

}  // namespace
}  // namespace sim
