// What the runner and the simulated Mac do for whole runs: a quiet log, keys
// that reach the program's key window, the Dock after quitting, and the
// actions and dump fields the scenarios use.

#include <algorithm>

#include "scenario_fixture.h"

namespace strandle {
namespace {

namespace fs = std::filesystem;

std::string readText(const std::string& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

const nlohmann::json* panel(const nlohmann::json& dump, const std::string& kind) {
  for (const auto& p : dump["panels"])
    if (p["kind"] == kind) return &p;
  return nullptr;
}

TEST_F(ScenarioRunTest, TheDefaultDeskLogsNoWorkOffTheMainThread) {
  const auto o = run({"--log", path("run.log"), "--dump", path("state.json")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const std::string log = readText(path("run.log"));
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.find("unexpected executor"), std::string::npos) << log.substr(0, 2000);
}

TEST_F(ScenarioRunTest, ReturnClosesThePermissionsWindow) {
  const auto shown = run({"--scenario", scenario("permissions_return.json"), "--run", "0.9",
                          "--dump", path("before.json")});
  ASSERT_EQ(shown.status, kExitCompleted) << shown.err;
  const auto beforeDump = readJSON(path("before.json"));
  const auto* before = panel(beforeDump, "permissions");
  ASSERT_TRUE(before);
  EXPECT_EQ((*before)["visible"], true);

  const auto o =
      run({"--scenario", scenario("permissions_return.json"), "--dump", path("state.json")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto afterDump = readJSON(path("state.json"));
  const auto* after = panel(afterDump, "permissions");
  ASSERT_TRUE(after);
  EXPECT_EQ((*after)["visible"], false);
}

}  // namespace
}  // namespace strandle
