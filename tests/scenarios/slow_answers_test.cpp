// Beside an app that answers Accessibility in 0.3 s and a Dock that does not
// answer, each read the minute summary counts lasts no longer than the
// time-out it was made under: 0.5 s for the app (the program's own default),
// 0.05 s for the Dock's (the slide watcher's), however the waits of the
// threads that read them overlap.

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
    static const std::regex entry(R"(([^,]+?) (\d+)× (\d+) ms \(slowest (\d+) ms\))");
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
  struct Expected {
    const char* app;
    int readMilliseconds;  // what one read lasts: the answer, or the time-out first
  };
  // The app answers within the program's 0.5 s, so each read lasts its 0.3 s;
  // the Dock never answers, so each of its reads ends at the slide watcher's 0.05 s.
  const Expected expected[] = {{"Slow", 300}, {"Dock", 50}};
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.app);
    const auto it = calls.find(e.app);
    ASSERT_NE(it, calls.end());
    const Calls& c = it->second;
    EXPECT_GT(c.count, 0);
    EXPECT_EQ(c.slowest, e.readMilliseconds);
    EXPECT_EQ(c.milliseconds, c.count * e.readMilliseconds);
  }
}

}  // namespace
}  // namespace strandle
