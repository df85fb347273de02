// Beside an app that answers Accessibility in 0.3 s and a Dock that does not
// answer, each read the minute summary counts lasts what the app takes or the
// time-out it was made under, whichever is shorter (the program's own 0.5 s,
// the slide watcher's 0.05 s for the Dock), however the waits of the threads
// that read them overlap.

#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "scenario_fixture.h"

namespace strandle {
namespace {

struct Calls {
  int count = 0;
  int milliseconds = 0;
  int slowest = 0;
};

// The Accessibility calls of the first minute summary in a log, by app name.
std::map<std::string, Calls> firstMinuteCalls(const std::string& log) {
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    const auto at = line.find("; Accessibility calls: ");
    if (line.find("[Diagnostics] minute: ") == std::string::npos || at == std::string::npos)
      continue;
    const std::string list = line.substr(at + 23);
    static const std::regex entry(R"((?:^|, )([^,]+?) (\d+)× (\d+) ms \(slowest (\d+) ms\))");
    std::map<std::string, Calls> calls;
    for (std::sregex_iterator it(list.begin(), list.end(), entry), end; it != end; ++it) {
      const std::smatch& m = *it;
      calls[m[1]] = {std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
    }
    return calls;
  }
  ADD_FAILURE() << "no minute summary in " << log;
  return {};
}

TEST_F(ScenarioRunTest, EachCountedReadLastsAtMostTheTimeOutItWasMadeUnder) {
  const std::string log = path("log");
  const Outcome o = run({"--scenario", scenario("slow_answers.json"), "--log", log});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto calls = firstMinuteCalls(log);
  ASSERT_TRUE(calls.count("Slow") && calls.count("Dock")) << "no reads of the app or the Dock";

  // The app answers within the program's 0.5 s, so each of its reads lasts 0.3 s.
  const Calls& slow = calls.at("Slow");
  EXPECT_GT(slow.count, 0);
  EXPECT_EQ(slow.slowest, 300);
  EXPECT_EQ(slow.milliseconds, slow.count * 300);

  // The Dock never answers, so each of its reads ends at its time-out: 0.05 s
  // for the slide watcher's, 0.5 s for the other readers'. The sum tells how
  // many of each there were.
  const Calls& dock = calls.at("Dock");
  EXPECT_EQ(dock.slowest, 500);
  const int beyondShort = dock.milliseconds - dock.count * 50;
  EXPECT_EQ(beyondShort % 450, 0) << dock.milliseconds << " ms in " << dock.count << " reads";
  const int longReads = beyondShort / 450;
  EXPECT_GE(longReads, 0);
  EXPECT_LT(longReads, dock.count);  // the slide watcher's reads are there too
}

}  // namespace
}  // namespace strandle
