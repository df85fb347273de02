#pragma once
// The command line of the strandle executable: which desk to run, for how
// long, on which home folder, and what to write at the end. Parsing never
// exits or prints; a bad argument throws UsageError with a message that says
// what is wrong, and the caller turns it into exit status 2.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace strandle {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RunOptions {
  std::optional<std::string> scenario;  // absent: the built-in desk
  std::optional<double> run;            // seconds; absent: the scenario's "run"
  std::optional<std::string> home;      // absent: a new temporary home
  std::optional<std::string> dump;
  std::optional<std::string> log;
  std::optional<std::string> layouts;
  std::optional<std::string> snapshots;
  std::optional<std::string> ink;
  std::optional<double> snapshotEvery;
  bool window = false;
  bool help = false;

  // Nothing to write was asked for: everything goes to "strandle-out/".
  bool wantsDefaultOutputs() const { return !dump && !log && !layouts && !snapshots && !ink; }
};

// `arguments` without the program's name.
RunOptions parseArguments(const std::vector<std::string>& arguments);

// What `strandle --help` prints.
std::string usageText();

// The shortest interval of --snapshot-every, in seconds.
inline constexpr double kShortestSnapshotInterval = 0.1;

// Where the outputs go when none is asked for.
inline constexpr const char* kDefaultOutputFolder = "strandle-out";

}  // namespace strandle
