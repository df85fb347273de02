// Bad input at the executable's edges: each ends with status 2 before the
// run, in one line that names what is wrong, never as a crash; and a run
// stopped by a signal removes the temporary home it made.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "main/snapshots.h"
#include "scenario_fixture.h"

// Runs the program with inputs it must refuse or a signal it must obey, then checks exit status,
// message and leftover files. Most cases are rows of one table: the parameterized test turns a row
// into a scenario file and an argument list, passes them to the fixture's run() and compares the
// outcome with the row. The signal test instead spawns the executable itself, because it needs the
// process id while the run is still going. One further test calls the snapshot naming function
// directly.
extern char** environ;

namespace strandle {
namespace {

namespace fs = std::filesystem;

// One row of the table. A row carries its fault in the scenario text, in the arguments, or in
// both, and the test body stays the same for each.
struct Edge {
  const char* name;
  const char* scenario;                // written to scenario.json; none: no --scenario
  std::vector<std::string> arguments;  // "@" stands for the test's folder
  std::vector<std::string> saying;     // every piece must be in the message
};

class EdgeTest : public ScenarioRunTest, public testing::WithParamInterface<Edge> {};

// The checks work together: the status shows a refusal, the empty standard output and the absent
// dump show that nothing ran, and the pieces show that the message names the real cause.
TEST_P(EdgeTest, IsABadInputNamedInOneLine) {
  const Edge& edge = GetParam();
  std::vector<std::string> arguments;
  // A dump is asked for by default so that its absence at the end means something. A row that
  // brings its own --dump, such as DumpThatIsAFolder, keeps that one alone.
  if (std::find(edge.arguments.begin(), edge.arguments.end(), "--dump") == edge.arguments.end())
    arguments = {"--dump", path("out/state.json")};
  if (edge.scenario) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the program reads it.
    std::ofstream(path("scenario.json")) << edge.scenario;
    arguments.insert(arguments.end(), {"--scenario", path("scenario.json")});
  }
  // Taken by value because the "@" is replaced in the copy; the row itself is const. "@shots"
  // becomes path("shots"), and a bare "@" becomes path(""), the folder itself.
  for (auto a : edge.arguments) {
    if (a.rfind("@", 0) == 0) a = path(a.substr(1));
    arguments.push_back(a);
  }
  const auto o = run(arguments);
  EXPECT_EQ(o.status, kExitUsage) << o.err;
  EXPECT_EQ(o.out, "");
  // Exactly one newline: a second line of explanation would fail here, and so would a message
  // without its line end.
  EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
  EXPECT_EQ(o.err.find("crashed"), std::string::npos) << o.err;
  for (const auto& piece : edge.saying) EXPECT_NE(o.err.find(piece), std::string::npos) << o.err;
  EXPECT_FALSE(fs::exists(path("out/state.json")));
}

// Rows with nullptr put the fault on the command line alone. The time rows use 9.3e9 s, beyond the
// 1000000000 s that most of their messages must quote, while 1e999 is valid JSON grammar but
// exceeds the largest double, about 1.8e308. Each row's name becomes part of the test's name, so
// it must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Inputs, EdgeTest,
    testing::Values(
        Edge{"NumberTooLargeForADouble", R"({"run": 1e999})", {}, {"scenario.json", "1e999"}},
        Edge{"RunPastTheLongestTime", R"({"run": 9.3e9})", {}, {"run", "1000000000"}},
        Edge{"ActionPastTheLongestTime",
             R"({"timeline": [{"at": 9.3e9, "do": "quit"}]})",
             {},
             {"timeline[0].at", "1000000000"}},
        Edge{"RunOptionPastTheLongestTime", nullptr, {"--run", "9.3e9"}, {"--run", "1000000000"}},
        Edge{"SnapshotIntervalPastTheLongestTime",
             nullptr,
             {"--snapshots", "@shots", "--snapshot-every", "9.3e9"},
             {"--snapshot-every"}},
        Edge{"SnapshotIntervalBelowItsMinimum",
             nullptr,
             {"--snapshots", "@shots", "--snapshot-every", "0.05"},
             {"--snapshot-every", "0.1"}},
        Edge{"DisplayOfNoSize",
             R"({"displays": [{"frame": [0, 0, 0, 0]}]})",
             {},
             {"displays[0].frame"}},
        Edge{"HugeDisplay",
             R"({"displays": [{"frame": [0, 0, 1e7, 900]}]})",
             {},
             {"displays[0].frame"}},
        Edge{"WidgetWiderThanAnyScreen",
             R"({"widgets": [{"name": "Clock", "frame": [40, 60, 100000, 170]}]})",
             {},
             {"widgets[0].frame", "16384"}},
        Edge{"WindowTallerThanAnyScreen",
             R"({"apps": [{"bundle": "com.example.A", "windows": [{"frame": [0, 0, 800, 1e6]}]}]})",
             {},
             {"apps[0].windows[0].frame", "16384"}},
        Edge{"WindowOpenedWiderThanAnyScreen",
             R"({"apps": [{"bundle": "com.example.A"}], "timeline": [{"at": 1, "do": "openWindow",
                 "bundle": "com.example.A", "frame": [0, 0, 100000, 600]}]})",
             {},
             {"timeline[0].frame", "16384"}},
        Edge{"NegativeCurrentSpace",
             R"({"displays": [{"current": -5}]})",
             {},
             {"displays[0].current", "above 0"}},
        Edge{"HomeThatCannotBeWritten", nullptr, {"--home", "/proc"}, {"--home", "/proc"}},
        Edge{"DumpThatIsAFolder", nullptr, {"--dump", "@"}, {"cannot be written", "folder"}},
        Edge{"LogUnderAFile",
             nullptr,
             {"--log", "/dev/null/strandle.log"},
             {"/dev/null/strandle.log", "cannot be written"}},
        Edge{"SnapshotsFolderThatIsAFile",
             nullptr,
             {"--snapshots", "/dev/null"},
             {"/dev/null", "cannot be written"}}),
    [](const testing::TestParamInfo<Edge>& info) { return info.param.name; });

// Here the scenario loads and the fault shows only when the action is carried out, so the status
// is kExitFailed rather than kExitUsage. The action at 1.5 s lies within the 2 s run, otherwise it
// would never be reached.
TEST_F(ScenarioRunTest, AFailedActionNamesItselfAndItsTime) {
  std::ofstream(path("scenario.json"))
      << R"({"run": 2, "timeline": [{"at": 1.5, "do": "launch", "bundle": "com.example.None"}]})";
  const auto o = run({"--scenario", path("scenario.json"), "--dump", path("state.json")});
  EXPECT_EQ(o.status, kExitFailed);
  EXPECT_NE(o.err.find(R"(timeline[0] ("launch" at 1.5 s): no app "com.example.None")"),
            std::string::npos)
      << o.err;
}

// The suffix is the interval times the count: 0.5 × 3 gives "-1.5s". Whole results keep one
// decimal, as in "-10.0s", and finer ones keep more, as in "-0.25s".
TEST(SnapshotSuffixTest, NamesStayDistinctAtEveryAcceptedInterval) {
  EXPECT_EQ(snapshotSuffix(0.5, 3), "-1.5s");
  EXPECT_EQ(snapshotSuffix(0.25, 1), "-0.25s");
  EXPECT_EQ(snapshotSuffix(2, 5), "-10.0s");
  // Starts at 0.1, the smallest interval the command line accepts, and includes values such as 1.0
  // / 3 that no short decimal writes exactly.
  for (const double every : {0.1, 0.15, 0.1234567, 0.3, 1.0 / 3, 1.0, 7.77}) {
    std::set<std::string> names;
    // The set drops duplicates, so 5000 names remain only if no two counts share a suffix.
    for (std::int64_t n = 1; n <= 5000; ++n) names.insert(snapshotSuffix(every, n));
    EXPECT_EQ(names.size(), 5000u) << every;
  }
}

// Runs the executable with its temporary folder in the test's folder and
// stops it with `signal` once its home exists.
TEST_F(ScenarioRunTest, AStoppedRunRemovesItsTemporaryHome) {
  for (const int signal : {SIGINT, SIGTERM}) {
    // A folder for each signal, so the second pass cannot count a home left by the first.
    const fs::path temporary = path(signal == SIGINT ? "tmp-int" : "tmp-term");
    fs::create_directories(temporary);
    std::vector<std::string> environment = {"TMPDIR=" + temporary.string()};
    // The inherited TMPDIR is left out, since two entries of one name would leave it open which of
    // them the program reads.
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("TMPDIR=", 0) != 0) environment.emplace_back(*e);
    // These pointers lead into the strings of `environment`, which must not change until the
    // spawn. The closing null marks the end of the list, as it does for argv below.
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    // The run is far too long to end by itself, yet below the accepted maximum, so only the signal
    // can stop it.
    std::vector<std::string> arguments = {STRANDLE_EXECUTABLE, "--run", "100000000", "--dump",
                                          path("state.json")};
    std::vector<char*> argv;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);
    const auto homes = [&] {
      int n = 0;
      for (const auto& entry : fs::directory_iterator(temporary))
        n += entry.path().filename().string().rfind("strandle-home-", 0) == 0;
      return n;
    };
    // The one wait of this test: for another process to start, at most 60 s.
    for (int i = 0; i < 6000 && homes() == 0; ++i) {
      const timespec pause{0, 10'000'000};
      nanosleep(&pause, nullptr);
    }
    ASSERT_EQ(homes(), 1);
    kill(pid, signal);
    int status = 0;
    // Waits for the process to be gone before the homes are counted again; counting earlier would
    // race with its cleanup.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // True only if the program exited by itself. A process killed by the signal's default action
    // would have had no chance to remove its home.
    ASSERT_TRUE(WIFEXITED(status)) << signal;
    // The shell's convention for a run ended by a signal: 130 for SIGINT (2) and 143 for SIGTERM
    // (15).
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    EXPECT_EQ(homes(), 0) << signal;
    EXPECT_FALSE(fs::exists(path("state.json")));
  }
}

}  // namespace
}  // namespace strandle
