// User defaults are real binary property lists that other readers understand.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/all.h"
#include "sim/sim_fixture.h"

extern char** environ;

namespace sim {
namespace {

// Runs a program by its argument list (no shell) and returns its exit status.
int runProgram(std::vector<std::string> args, const std::string& outputPath) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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

TEST_F(DefaultsTest, BrokenFileReadsEmptyAndIsReplacedOnWrite) {
  load("{}");
  auto defaults = platform::UserDefaults::standard();
  const std::string plist = mac_->home() + "/Library/Preferences/" + defaults.domain() + ".plist";
  std::ofstream(plist) << "not a plist";
  EXPECT_TRUE(defaults.synchronize());
  EXPECT_FALSE(defaults.object("mode"));
  defaults.set("mode", "morvane");
  ASSERT_TRUE(platform::readPlistFile(plist));
}

}  // namespace
}  // namespace sim
