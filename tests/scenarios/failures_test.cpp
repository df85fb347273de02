// What strandle says and which status it ends with when it cannot run as
// asked: bad arguments and scenarios that do not load end with status 2
// before anything runs; a timeline action that fails ends with status 1 and
// names the action and its time.

#include "scenario_fixture.h"

namespace strandle {
namespace {

// Checks the exit status and the wording of runs that cannot do what was asked. A table of rows
// feeds one parameterized test, which resolves the "@" paths, calls the fixture's run() and looks
// for each expected piece in the error text. The separate tests below cover what a row cannot
// express: whether a dump is left behind, and a run whose environment has to be changed first.
struct Failure {
  const char* name;
  std::vector<std::string> arguments;  // "@" stands for the test data folder
  int status;
  std::vector<std::string> saying;  // every piece must be in the message
};

class FailureTest : public ScenarioRunTest, public testing::WithParamInterface<Failure> {};

// Pieces are searched for separately and in no set order, so a message may be reworded around them
// as long as it still names the file, the place and the value.
TEST_P(FailureTest, EndsWithItsStatusAndSaysWhatIsWrong) {
  std::vector<std::string> arguments;
  for (auto a : GetParam().arguments) {
    // Only a leading "@" counts. "@broken_key.json" becomes scenario("broken_key.json"), while
    // other arguments pass unchanged.
    if (a.rfind("@", 0) == 0) a = scenario(a.substr(1));
    arguments.push_back(a);
  }
  const auto o = run(arguments);
  EXPECT_EQ(o.status, GetParam().status) << o.err;
  for (const auto& piece : GetParam().saying)
    EXPECT_NE(o.err.find(piece), std::string::npos) << o.err;
}

// The status follows the moment the fault can be known. Arguments, unreadable files, unknown keys
// and outputs that cannot be written give kExitUsage; a fault tied to a timeline entry, such as a
// missing target or a wrong "rest", gives kExitFailed and must name the entry by its index.
// EveryWithoutFolder expects the option that is missing, not the one that was given.
INSTANTIATE_TEST_SUITE_P(
    Runs, FailureTest,
    testing::Values(
        Failure{
            "UnknownArgument", {"--frobnicate"}, kExitUsage, {"unknown argument \"--frobnicate\""}},
        Failure{"MissingValue", {"--dump"}, kExitUsage, {"--dump", "missing its value"}},
        Failure{"RunNotANumber", {"--run", "soon"}, kExitUsage, {"--run", "\"soon\""}},
        Failure{"NegativeRun", {"--run", "-3"}, kExitUsage, {"--run"}},
        Failure{"EveryWithoutFolder",
                {"--snapshot-every", "1", "--dump", "x.json"},
                kExitUsage,
                {"--snapshots"}},
        Failure{"ScenarioMissing",
                {"--scenario", "@no-such.json"},
                kExitUsage,
                {"no-such.json", "cannot be read"}},
        Failure{"UnknownKey",
                {"--scenario", "@broken_key.json"},
                kExitUsage,
                {"broken_key.json", "apps[0].windows[0]", "titel"}},
        Failure{"VersionOutOfRange",
                {"--scenario", "@version_out_of_range.json"},
                kExitUsage,
                {"version_out_of_range.json", "system.version", "99999999999"}},
        Failure{"NotJSON",
                {"--scenario", "@broken_json.json"},
                kExitUsage,
                {"broken_json.json", "not valid JSON"}},
        Failure{"TargetNotFound",
                {"--scenario", "@missing_target.json"},
                kExitFailed,
                {"missing_target.json", "timeline[0]", "at 1.5 s", "Nowhere"}},
        Failure{"DumpCannotBeWritten",
                {"--run", "0", "--dump", "/proc/strandle/state.json"},
                kExitUsage,
                {"/proc/strandle/state.json", "cannot be written"}},
        Failure{"DragToAValueOfNoSlider",
                {"--scenario", "@settings_not_a_slider.json"},
                kExitFailed,
                {"timeline[1]", "not a slider"}},
        Failure{"DragToAValueWithoutATarget",
                {"--scenario", "@slider_drag_without_target.json"},
                kExitFailed,
                {"timeline[1]", "\"toValue\" needs the slider as \"target\""}},
        Failure{"ProviderDelayNotSeconds",
                {"--scenario", "@provider_delay_not_seconds.json"},
                kExitFailed,
                {"timeline[0]", "\"providerDelay\" must be seconds"}},
        Failure{"RestPastTheLongestTime",
                {"--scenario", "@rest_too_long.json"},
                kExitFailed,
                {"timeline[0]", "\"rest\" must be a time of 0 to 1000000000 s"}},
        Failure{"WindowNotFound",
                {"--scenario", "@missing_window.json"},
                kExitFailed,
                {"timeline[0]", "Gone"}}),
    [](const testing::TestParamInfo<Failure>& info) { return info.param.name; });

// A failed action does not cost the user the dump: it is still written and carries the error, so
// the state at the failure can be examined. This is the opposite of a scenario that does not load.
TEST_F(ScenarioRunTest, AFailedActionStillWritesTheDumpWithItsError) {
  const auto o = run({"--scenario", scenario("missing_target.json"), "--dump", path("state.json")});
  EXPECT_EQ(o.status, kExitFailed);
  const auto dump = readJSON(path("state.json"));
  // Asserted rather than expected, because the next line reads the first entry and needs it to
  // exist.
  ASSERT_EQ(dump["timelineErrors"].size(), 1u);
  EXPECT_NE(dump["timelineErrors"][0].get<std::string>().find("Nowhere"), std::string::npos);
}

// The dump path is writable and the arguments are well formed, so the scenario's unknown key is
// the only reason for the missing dump.
TEST_F(ScenarioRunTest, ABrokenScenarioRunsNothingAndWritesNothing) {
  const auto o = run({"--scenario", scenario("broken_key.json"), "--dump", path("state.json"),
                      "--home", path("home")});
  EXPECT_EQ(o.status, kExitUsage);
  EXPECT_FALSE(std::filesystem::exists(path("state.json")));
}

// Both variables have to go, since either one could lead the window to a display on the machine
// that runs the tests. The refusal must name --window, the option that cannot be met, and come
// before a dump is written.
TEST_F(ScenarioRunTest, TheWindowWithoutADisplaySaysSo) {
  const char* display = getenv("DISPLAY");
  // Copied before unsetenv, after which the pointer from getenv may no longer be valid. An unset
  // DISPLAY becomes an empty string, which the restore below takes as nothing to put back.
  const std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  const auto o = run({"--window", "--run", "1", "--dump", path("state.json")});
  // Put back right after the run and before the checks, so later tests in this process find
  // DISPLAY again whatever the checks say.
  if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
  EXPECT_EQ(o.status, kExitUsage);
  EXPECT_NE(o.err.find("--window"), std::string::npos) << o.err;
  EXPECT_FALSE(std::filesystem::exists(path("state.json")));
}

}  // namespace
}  // namespace strandle
