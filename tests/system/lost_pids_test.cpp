// The process of an app whose running-application object reports none,
// found by executable path in a shared table rebuilt at most every 2 s.

#include "system/lost_pids.h"
#include "platform/workspace.h"
#include "system_fixture.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;

class LostPIDsTest : public SystemTest {
 protected:
  const char* desk() const override {
    return R"({"apps": [
      {"bundle": "com.example.Quiet", "name": "Quiet", "path": "/Applications/Quiet.app",
       "reportsPid": false},
      {"bundle": "com.example.Loud", "name": "Loud", "path": "/Applications/Loud.app"}]})";
  }
  platform::RunningApplicationRef app(const std::string& bundle) {
    for (auto& a : platform::Platform::current().workspace().runningApplications())
      if (a->bundleIdentifier() == bundle) return a;
    return nullptr;
  }
};

TEST_F(LostPIDsTest, AnAppThatReportsItsPidIsAnsweredDirectly) {
  const auto loud = app("com.example.Loud");
  ASSERT_TRUE(loud);
  EXPECT_EQ(LostPIDs::pid(*loud), pidOf("com.example.Loud"));
}

TEST_F(LostPIDsTest, APidlessAppIsFoundByPathAndTheTableAgesTwoSeconds) {
  const auto quiet = app("com.example.Quiet");
  ASSERT_TRUE(quiet);
  ASSERT_EQ(quiet->processIdentifier(), 0);
  const std::int32_t pid = pidOf("com.example.Quiet");
  EXPECT_EQ(LostPIDs::pid(*quiet), pid);

  // Another process of the same executable, listed later: the table still
  // holds the first answer, exactly 2.0 s included.
  const std::int32_t twin = mac_->startProcess(*quiet->executableURL());
  scheduler_.advanceBy(2s);
  EXPECT_EQ(LostPIDs::pid(*quiet), pid);
  // Past 2.0 s it is rebuilt, and the later process wins.
  scheduler_.advanceBy(0.1s);
  EXPECT_EQ(LostPIDs::pid(*quiet), twin);

  mac_->endProcess(twin);
  scheduler_.advanceBy(1s);
  EXPECT_EQ(LostPIDs::pid(*quiet), twin);
  scheduler_.advanceBy(1.5s);
  EXPECT_EQ(LostPIDs::pid(*quiet), pid);
}

TEST_F(LostPIDsTest, AnUnknownPathGivesMinusOne) {
  const auto quiet = app("com.example.Quiet");
  mac_->terminate("com.example.Quiet");
  scheduler_.advanceBy(3s);
  EXPECT_EQ(LostPIDs::pid(*quiet), -1);
}

TEST_F(LostPIDsTest, InvalidUTF8PathsAreRepairedNotRejected) {
  const std::int32_t pid = mac_->startProcess("/opt/b\xFFin/tool");
  const auto table = LostPIDs::scan();
  EXPECT_EQ(table.at("/opt/b\xEF\xBF\xBDin/tool"), pid);
  EXPECT_FALSE(table.count("/opt/b\xFFin/tool"));
}

TEST(RepairedUTF8Test, ReplacesEachInvalidSequence) {
  struct Case {
    std::string in, out;
  };
  for (const Case& c :
       {Case{"plain", "plain"}, Case{"caf\xC3\xA9", "caf\xC3\xA9"}, Case{"a\xC3", "a\xEF\xBF\xBD"},
        Case{"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        Case{"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}, Case{"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"}})
    EXPECT_EQ(LostPIDs::repairedUTF8(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace strandle
