// The exported log on the simulated Mac: the support report, the caller's
// lines, an empty line and the program's log entries of the last day, in
// "Morvane/Logs/Strandle log yyyy-MM-dd HH.mm.txt", shown in the Finder.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/log.h"
#include "pictures_fixture.h"
#include "platform/files.h"
#include "system/diagnostics.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Safari has a version, Plain has none and Helper is an accessory app: the report's list of open
// apps shows the first with its version, the second by name alone, and leaves the third out.
// Finder is in that list without being named here.
constexpr const char* kLogExportDesk = R"({
  "system": {"version": "15.4", "model": "Mac15,3"},
  "permissions": {"accessibility": true, "screenRecording": false},
  "displays": [{"id": 1, "frame": [0, 0, 1512, 982], "scale": 2, "refresh": 120},
               {"id": 2, "frame": [1512, 0, 1920, 1080], "scale": 1, "refresh": 60}],
  "apps": [{"bundle": "com.apple.Safari", "name": "Safari", "version": "18.4"},
           {"bundle": "com.example.Helper", "name": "Helper", "policy": "accessory"},
           {"bundle": "com.example.Plain", "name": "Plain"}]
})";

class LogExportTest : public PicturesTest {
 protected:
  // load() builds the Mac from a desk and can be called again, as the zone test does to replace
  // this one.
  void SetUp() override { load(kLogExportDesk); }

  fs::path logs() const {
    return fs::path(mac_->home()) / "Library/Application Support/Morvane/Logs";
  }
  std::vector<fs::path> files() const {
    std::vector<fs::path> out;
    // With the error code, a missing folder gives an empty list instead of an exception.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(logs(), ec)) out.push_back(e.path());
    return out;
  }
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void exportNow(std::vector<std::string> extra = {}) {
    run(Diagnostics::exportLog(std::move(extra)));
  }
  sim::SimWorkspace& workspace() { return static_cast<sim::SimWorkspace&>(mac().workspace()); }
};

TEST_F(LogExportTest, TheReportComesFirstThenTheCallersLinesAndTheLastDayOfTheLog) {
  base::Logger("com.tarnell.Morvane", "DockStore").notice("clicked Safari");
  // An entry of another subsystem in the same log must not reach the file.
  base::Logger("com.apple.system", "Other").notice("not ours");
  advance(1500ms);
  base::Logger("com.tarnell.Morvane", "SpaceSwitch").notice("+12ms dock: down");
  exportNow({"style: island", "glass: clear"});

  const auto written = files();
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].filename().string(), Diagnostics::exportFileName(base::Date::now()));
  std::vector<std::string> lines;
  std::stringstream text(read(written[0]));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  // Five lines of report, two from the caller, the empty one and two log entries.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0],
            "Strandle 1.0 (1) on macOS Version 15.4 (Build 24E248), Mac15,3, "
            "Apple M3 Pro, 18 GB");
  EXPECT_EQ(lines[1], "Displays: 1512×982 pt @2x 120 Hz; 1920×1080 pt @1x 60 Hz");
  EXPECT_EQ(lines[2], "Accessibility on, Screen Recording off");
  EXPECT_EQ(lines[3].rfind("Strandle used ", 0), 0u);
  EXPECT_EQ(lines[4], "Apps open: Finder, Safari 18.4, Plain");
  EXPECT_EQ(lines[5], "style: island");
  EXPECT_EQ(lines[6], "glass: clear");
  EXPECT_EQ(lines[7], "");
  EXPECT_TRUE(lines[8].ends_with(" [DockStore] clicked Safari")) << lines[8];
  EXPECT_TRUE(lines[9].ends_with(" [SpaceSwitch] +12ms dock: down")) << lines[9];
  // "MM-dd HH:mm:ss.SSS": no year.
  EXPECT_EQ(lines[8].find(' '), 5u);
  // An entry logged at the start reads "12-14 09:00:00.000": the space is at 5, the first colon at
  // 8 and the point at 14. A year in front would shift all three.
  EXPECT_EQ(lines[8][8], ':');
  EXPECT_EQ(lines[8][14], '.');
  EXPECT_EQ(workspace().revealed, std::vector<std::vector<std::string>>{{written[0].string()}});
}

// The Mac's clock starts at 2026-12-14 09:00 UTC; the file's name and its
// lines' stamps are in the user's time zone.
struct ZoneCase {
  const char* zone;
  const char* name;
  const char* stamp;
};

class LogExportZoneTest : public LogExportTest, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(LogExportZoneTest, TheNameAndTheStampsAreInTheUsersTimeZone) {
  const ZoneCase& c = GetParam();
  // For Kolkata the pieces join to {"system": {"timeZone": "Asia/Kolkata"}}. This desk takes the
  // place of the one from SetUp, and only the name and the end of the file are compared.
  load(std::string(R"({"system": {"timeZone": ")") + c.zone + R"("}})");
  advance(1500ms);
  base::Logger("com.tarnell.Morvane", "DockStore").notice("clicked Safari");
  exportNow();
  const auto written = files();
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].filename().string(), c.name);
  const std::string text = read(written[0]);
  // The entry is the last thing in the file: no newline follows it.
  EXPECT_TRUE(text.ends_with(std::string("\n") + c.stamp + " [DockStore] clicked Safari")) << text;
}

// From 09:00 UTC, Kolkata is 5:30 ahead (14:30), New York 5 hours behind in December (04:00) and
// Kiritimati 14 ahead (23:00), so the day stays the 14th in all four.
INSTANTIATE_TEST_SUITE_P(
    Zones, LogExportZoneTest,
    ::testing::Values(
        ZoneCase{"UTC", "Strandle log 2026-12-14 09.00.txt", "12-14 09:00:01.500"},
        ZoneCase{"Asia/Kolkata", "Strandle log 2026-12-14 14.30.txt", "12-14 14:30:01.500"},
        ZoneCase{"America/New_York", "Strandle log 2026-12-14 04.00.txt", "12-14 04:00:01.500"},
        ZoneCase{"Pacific/Kiritimati", "Strandle log 2026-12-14 23.00.txt", "12-14 23:00:01.500"}),
    [](const ::testing::TestParamInfo<ZoneCase>& info) {
      // googletest takes no slash in a test name, so Asia/Kolkata becomes AsiaKolkata. The cast
      // matters because isalnum is undefined for negative char values.
      std::string name;
      for (const char* p = info.param.zone; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

TEST_F(LogExportTest, TheNameUsesDotsBetweenHoursAndMinutes) {
  base::Date date;
  ASSERT_TRUE(base::Date::parseISO8601("2026-12-01T09:05:59Z", date));
  // Seconds are cut off, not rounded: 09:05:59 stays 09.05.
  EXPECT_EQ(Diagnostics::exportFileName(date), "Strandle log 2026-12-01 09.05.txt");
}

TEST_F(LogExportTest, EntriesOlderThanADayAreLeftOutAndAnEmptyLogEndsWithTheEmptyLine) {
  base::Logger("com.tarnell.Morvane", "Diagnostics").notice("long ago");
  advance(base::Seconds(Diagnostics::kExportPeriod + 1));
  exportNow();
  const std::string text = read(files().at(0));
  EXPECT_EQ(text.find("long ago"), std::string::npos);
  // Lines are joined by newlines with none after the last. Here the last line is the empty one, so
  // the text ends in the single newline before it.
  EXPECT_TRUE(text.ends_with("Apps open: Finder, Safari 18.4, Plain\n")) << text;
}

// The later export of a minute holds all the earlier one did, and takes its
// place: one file.
TEST_F(LogExportTest, TwoExportsInOneMinuteLeaveOneFileHoldingTheLater) {
  // Takes the text from the empty line on, so that the report above it, which may differ between
  // two exports, is not compared. Without an empty line substr would throw.
  const auto logPart = [](const std::string& text) { return text.substr(text.find("\n\n")); };
  const std::string name = Diagnostics::exportFileName(base::Date::now());
  base::Logger("com.tarnell.Morvane", "DockStore").notice("before the first export");
  exportNow({"settings"});
  const std::string first = read(logs() / name);
  base::Logger("com.tarnell.Morvane", "DockStore").notice("between the exports");
  // The clock starts on a full minute, so 10 s stay within it. The assertion below guards this, as
  // another name would make a second file.
  advance(10s);
  ASSERT_EQ(Diagnostics::exportFileName(base::Date::now()), name);
  exportNow({"settings"});

  ASSERT_EQ(files(), (std::vector<fs::path>{logs() / name}));
  const std::string second = read(logs() / name);
  EXPECT_TRUE(logPart(second).starts_with(logPart(first))) << first << "\n---\n" << second;
  EXPECT_NE(second.find("before the first export"), std::string::npos);
  EXPECT_NE(second.find("between the exports"), std::string::npos);
  EXPECT_EQ(workspace().revealed, (std::vector<std::vector<std::string>>(
                                      2, std::vector<std::string>{(logs() / name).string()})));
}

// A link at the file's name is replaced by the file, not written through.
TEST_F(LogExportTest, ALinkAtTheNameIsReplacedNotFollowed) {
  const fs::path file = logs() / Diagnostics::exportFileName(base::Date::now());
  fs::create_directories(logs());
  // The link's target does not exist, so writing through the link would create elsewhere.txt.
  fs::create_symlink(mac_->home() + "/elsewhere.txt", file);
  exportNow({"settings"});
  EXPECT_FALSE(fs::exists(mac_->home() + "/elsewhere.txt"));
  // symlink_status looks at the entry itself; fs::status would follow a link and could report the
  // regular file behind it.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
  EXPECT_NE(read(file).find("settings"), std::string::npos);
}

TEST_F(LogExportTest, AnUnreadableLogStoreIsSaidInTheFile) {
  // The failure does not stop the export: the report is written as usual and the message stands
  // where the log entries would.
  static_cast<sim::SimLogStore&>(mac().logStore()).failure = "The log store is unavailable";
  exportNow();
  EXPECT_TRUE(read(files().at(0))
                  .ends_with("\n\nCould not read the log: The log store is "
                             "unavailable"));
}

TEST_F(LogExportTest, AFailedWriteRevealsNothing) {
  // A file where the folder should be.
  fs::create_directories(logs().parent_path());
  // An ordinary file named Logs keeps the folder from being created, so the export has nowhere to
  // write. It must neither reveal a path nor touch that file.
  std::ofstream(logs()) << "in the way";
  exportNow();
  EXPECT_TRUE(workspace().revealed.empty());
  EXPECT_EQ(read(logs()), "in the way");
}

TEST_F(LogExportTest, UnreadableSysctlsAndNamelessAppsShowAQuestionMark) {
  auto& info = static_cast<sim::SimSystemInfo&>(mac().systemInfo());
  info.sysctls.erase("machdep.cpu.brand_string");
  // The length of 8 keeps the NUL and what follows it in the string. The value is cut at the NUL,
  // so the report shows Mac; the erased processor name shows as a question mark.
  info.sysctls["hw.model"] = std::string("Mac\0junk", 8);
  const auto report = Diagnostics::supportReport();
  EXPECT_NE(report[0].find(", Mac, ?, "), std::string::npos) << report[0];
  EXPECT_EQ(Diagnostics::sysctlString("kern.nothing"), "?");
  info.sysctls["kern.broken"] = "ab\xFF";
  // 0xFF cannot occur in UTF-8 and becomes U+FFFD, while the bytes before it stay.
  EXPECT_EQ(Diagnostics::sysctlString("kern.broken"), "ab\xEF\xBF\xBD");
}

// Bytes shaped like UTF-8 that are not well formed are repaired too, each
// byte of them standing for one replacement character: the file is UTF-8.
TEST_F(LogExportTest, ASysctlValueIsMadeWellFormedUTF8) {
  auto& info = static_cast<sim::SimSystemInfo&>(mac().systemInfo());
  const std::string kBad = "\xEF\xBF\xBD";
  // The first literals are split before the c because a hex escape takes in all hex digits that
  // follow, and c is one.
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"M\xC3\xA4"
       "c",
       "M\xC3\xA4"
       "c"},                                                   // well formed stays
      {"a\xC0\xAF", "a" + kBad + kBad},                        // an overlong "/"
      {"a\xE0\x80\xAF", "a" + kBad + kBad + kBad},             // an overlong "/" in three bytes
      {"a\xED\xA0\x80", "a" + kBad + kBad + kBad},             // a surrogate
      {"a\xF4\x90\x80\x80", "a" + kBad + kBad + kBad + kBad},  // past U+10FFFF
  };
  for (const auto& c : cases) {
    info.sysctls["hw.model"] = c.bytes;
    EXPECT_EQ(Diagnostics::sysctlString("hw.model"), c.text) << c.bytes;
  }
}

}  // namespace
}  // namespace strandle
