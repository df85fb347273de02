#include "main/runner.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>

#include "app/app_delegate.h"
#include "app/morvane_app.h"
#include "base/scheduler.h"
#include "main/default_desk.h"
#include "main/host_platform.h"
#include "main/live_damage.h"
#include "main/live_window.h"
#include "main/options.h"
#include "main/outputs.h"
#include "main/snapshots.h"
#include "main/state_dump.h"
#include "main/user_actions.h"
#include "platform/dock.h"
#include "platform/file_tree.h"
#include "platform/json_text.h"
#include "platform/platform.h"
#include "sim/mac.h"
#include "sim/scenario.h"
#include "ui/layer.h"
#include "ui/outside_app_file_limit.h"

namespace strandle {

namespace fs = std::filesystem;

namespace {

// The signal that asked the run to stop, 0 while none did. Written by a
// signal handler, so nothing but a flag of this type will do.
volatile std::sig_atomic_t stopSignal = 0;

bool stopRequested() {
  return stopSignal != 0;
}

struct OutputPaths {
  std::optional<std::string> dump, log, layouts, snapshots, ink;
  std::optional<std::string> homeCopy;  // where the home is copied at the end
};

OutputPaths outputPaths(const RunOptions& o) {
  if (!o.wantsDefaultOutputs()) return {o.dump, o.log, o.layouts, o.snapshots, o.ink, std::nullopt};
  const fs::path out = kDefaultOutputFolder;
  OutputPaths p{(out / "state.json").string(),
                (out / "strandle.log").string(),
                (out / "layouts").string(),
                out.string(),
                std::nullopt,
                std::nullopt};
  if (!o.home) p.homeCopy = (out / "home").string();
  return p;
}

// How long a run goes on after a quit for the Dock to settle, in seconds.
constexpr double kQuitSettleLimit = 5;
// How long a run waits for the termination steps to return, in seconds: far
// longer than any of their own waits.
constexpr double kTerminationLimit = 600;

// How long a drag's rests hold it after its start, in seconds. A rest that
// is no time the run can hold fails its action and adds nothing.
double restsOf(const sim::TimelineAction& a) {
  const auto rest = [](const nlohmann::json& stop) {
    const auto r = stop.find("rest");
    if (r == stop.end() || !r->is_number()) return 0.0;
    const double d = r->get<double>();
    return d >= 0 && d <= sim::kLongestTime ? d : 0.0;
  };
  double total = rest(a.fields);
  if (const auto via = a.fields.find("via"); via != a.fields.end() && via->is_array())
    for (const auto& stop : *via)
      if (stop.is_object()) total += rest(stop);
  return total;
}

double runTime(const RunOptions& o, const sim::Scenario& s) {
  if (o.run) return *o.run;
  if (s.run) return *s.run;
  double last = 0;
  for (const auto& a : s.timeline) last = std::max(last, a.at + restsOf(a));
  return std::max(10.0, last + 1);
}

std::string orientationName(std::int32_t o) {
  if (o == platform::dock::kOrientationLeft) return "left";
  if (o == platform::dock::kOrientationRight) return "right";
  return "bottom";
}

std::string dockLine(const sim::DockState& d) {
  std::string strips;
  const std::string side = d.stripSide == platform::dock::kOrientationBottom
                               ? std::string()
                               : " at the " + orientationName(d.stripSide);
  for (const auto& [display, height] : d.strips)
    if (height > 0)
      strips +=
          fmt::format("{}display {} {:g} pt{}", strips.empty() ? "" : ", ", display, height, side);
  return fmt::format("{}, tiles {:g} px, auto-hide {}, magnification {}; strips: {}",
                     orientationName(d.orientation), d.tileSize, d.autoHide ? "on" : "off",
                     d.magnification ? "on" : "off", strips.empty() ? "none" : strips);
}

// "timeline[3]: ..." becomes "timeline[3] ("click" at 2.5 s): ...".
std::string describeFailure(const sim::Scenario& scenario, const std::string& error) {
  const std::string prefix = "timeline[";
  if (error.rfind(prefix, 0) != 0) return error;
  const auto close = error.find(']');
  if (close == std::string::npos) return error;
  std::size_t index = 0;
  try {
    index = std::stoul(error.substr(prefix.size(), close - prefix.size()));
  } catch (const std::exception&) {
    return error;
  }
  if (index >= scenario.timeline.size()) return error;
  const auto& action = scenario.timeline[index];
  return fmt::format("{} (\"{}\" at {:g} s){}", error.substr(0, close + 1), action.action,
                     action.at, error.substr(close + 1));
}

std::string joined(const nlohmann::json& list, const char* separator = ", ") {
  std::string out;
  if (!list.is_array()) return out;
  for (const auto& v : list) {
    if (!out.empty()) out += separator;
    out += v.is_string() ? v.get<std::string>() : platform::jsonText(v);
  }
  return out.empty() ? "-" : out;
}

// A bar as the summary shows it: where it is, then its sections and tools.
std::string barLines(const nlohmann::json& bar, const nlohmann::json* previous) {
  const auto& f = bar["frame"];
  std::string text = fmt::format(
      "  bar on display {}: [{}], {}{}\n", platform::jsonText(bar["display"]), joined(f),
      bar.value("visible", false) ? "shown" : "hidden",
      bar["warning"].is_string() ? ", warning \"" + bar["warning"].get<std::string>() + "\"" : "");
  const auto& sections = bar["sections"];
  if (previous && (*previous)["sections"] == sections && (*previous)["tools"] == bar["tools"]) {
    text += "    the same sections and tools\n";
  } else if (sections.is_object()) {
    text += "    pinned: " + joined(sections["pinned"]) + "\n";
    for (const auto& g : sections["groups"])
      text += fmt::format("    display {} Space {}: {}\n", platform::jsonText(g["display"]),
                          platform::jsonText(g["space"]), joined(g["apps"]));
    text += "    background: " + joined(sections["background"]) + "\n";
    if (sections.contains("favorites")) {
      std::string tiles;
      for (const auto& tile : sections["favorites"])
        tiles += (tiles.empty() ? "" : ", ") + joined(tile, " + ");
      text += "    favorites: " + (tiles.empty() ? std::string("-") : tiles) + "\n";
    }
  }
  if (bar.contains("tools") &&
      !(previous && (*previous)["tools"] == bar["tools"] && (*previous)["sections"] == sections))
    text += "    tools: " + joined(bar["tools"]) + "\n";
  return text;
}

// Everything one run holds, made in the order the Mac makes it and released
// in reverse (the program goes before the Mac it runs on).
class Run {
 public:
  Run(const RunOptions& options, std::ostream& out, std::ostream& err)
      : options_(options), out_(out), err_(err), paths_(outputPaths(options)) {}
  // A run cut short (a signal) ends its waits before the program goes.
  ~Run() {
    if (scheduler_) scheduler_->abandonWaits();
  }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  int execute();

 private:
  bool loadScenario();
  bool prepareHome();
  // Every output path can be written: found before the run, not after it.
  bool checkOutputs();
  void runVirtual(double seconds);
  void runLive(double seconds);
  // After a quit: lets the termination steps return, then their queued work
  // run until the Dock has settled (at most kQuitSettleLimit more), then adds
  // what the Mac looks like under "afterQuit" to the dump.
  void settleAfterQuit();
  // The `count`th set of snapshots, `count` intervals after the start.
  void scheduleSnapshots(double every, std::int64_t count = 1);
  // The dump, the layouts and the snapshots: the Mac as it stands now.
  void takeOutputs();
  void finish();
  void printSummary(double seconds, double realSeconds);

  const RunOptions& options_;
  std::ostream& out_;
  std::ostream& err_;
  OutputPaths paths_;
  std::string scenarioName_;
  sim::Scenario scenario_;
  std::vector<std::string> written_;
  std::optional<sim::DockState> dockAtOutputs_;
  nlohmann::json dumpAtOutputs_;
  bool outputsTaken_ = false;
  std::size_t writesAtQuit_ = 0;
  bool dockSettled_ = true;
  base::Instant start_;

  std::unique_ptr<LiveWindow> window_;
  std::unique_ptr<base::Scheduler> scheduler_;
  std::unique_ptr<sim::SimulatedMac> mac_;
  std::unique_ptr<HostPlatform> host_;
  std::optional<platform::ScopedPlatform> installed_;
  std::unique_ptr<MorvaneApp> app_;
  // Goes before the program: a drag still resting keeps its source.
  std::unique_ptr<UserActions> actions_;
};

bool Run::loadScenario() {
  try {
    if (options_.scenario) {
      scenarioName_ = *options_.scenario;
      scenario_ = sim::Scenario::load(*options_.scenario);  // names the file itself
    } else {
      scenarioName_ = kDefaultDeskName;
      try {
        scenario_ = sim::Scenario::parse(std::string(defaultDeskText()));
      } catch (const sim::ScenarioError& e) {
        throw sim::ScenarioError(fmt::format("{}: {}", kDefaultDeskName, e.what()));
      }
    }
  } catch (const sim::ScenarioError& e) {
    err_ << "strandle: " << e.what() << "\n";
    return false;
  }
  return true;
}

bool Run::prepareHome() {
  if (!options_.home) return true;
  std::error_code ec;
  if (fs::exists(*options_.home, ec) && !fs::is_directory(*options_.home, ec)) {
    err_ << "strandle: --home " << *options_.home << ": not a folder\n";
    return false;
  }
  fs::create_directories(*options_.home, ec);
  if (ec) {
    err_ << "strandle: --home " << *options_.home << ": " << ec.message() << "\n";
    return false;
  }
  try {
    checkOutputFolder(*options_.home);
  } catch (const OutputError& e) {
    err_ << "strandle: --home " << e.what() << "\n";
    return false;
  }
  // A preferences file that is a folder stands: the simulated store reads
  // it as unreadable and never writes over it, as the Mac's does.
  return true;
}

bool Run::checkOutputs() {
  try {
    if (paths_.dump) checkOutputFile(*paths_.dump);
    if (paths_.log) checkOutputFile(*paths_.log);
    if (paths_.layouts) checkOutputFolder(*paths_.layouts);
    if (paths_.snapshots) checkOutputFolder(*paths_.snapshots);
    if (paths_.ink) checkOutputFile(*paths_.ink);
    if (paths_.homeCopy) checkOutputFolder(fs::path(*paths_.homeCopy).parent_path().string());
  } catch (const OutputError& e) {
    err_ << "strandle: " << e.what() << "\n";
    return false;
  }
  return true;
}

int Run::execute() {
  if (!loadScenario() || !prepareHome() || !checkOutputs()) return kExitUsage;
  if (options_.window) {
    std::string error;
    window_ = LiveWindow::open(error);
    if (!window_) {
      err_ << "strandle: --window: " << error << "\n";
      return kExitUsage;
    }
  }
  const double seconds = runTime(options_, scenario_);
  scheduler_ = std::make_unique<base::Scheduler>(
      options_.window ? base::Scheduler::Mode::realTime : base::Scheduler::Mode::virtualTime);
  try {
    sim::Options simOptions;
    if (options_.home) simOptions.home = *options_.home;
    // The log file holds every entry of the run.
    simOptions.keepsWholeLog = paths_.log.has_value();
    mac_ = std::make_unique<sim::SimulatedMac>(scenario_, simOptions);
  } catch (const sim::ScenarioError& e) {
    err_ << "strandle: " << scenarioName_ << ": " << e.what() << "\n";
    return kExitUsage;
  }
  host_ = std::make_unique<HostPlatform>(*mac_);
  installed_.emplace(*host_);
  actions_ = std::make_unique<UserActions>(*host_);
  mac_->setActionHook([this](const sim::TimelineAction& a) { actions_->perform(a); });
  // On a quit, the outputs show the Mac before the termination steps change
  // it; what the steps did is added under "afterQuit" once the Dock settled.
  host_->setBeforeTerminate([this] {
    takeOutputs();
    writesAtQuit_ = mac_->preferenceWrites().size();
  });

  const auto realStart = std::chrono::steady_clock::now();
  start_ = scheduler_->now();
  // The timeline counts from the start of the run, so that what is due while
  // the program is still being built (a quit while it waits for an app that
  // does not answer) comes as soon as it can take it.
  mac_->scheduleTimeline();
  // As the system does: the application and its delegate, then launching has finished.
  app_ = std::make_unique<MorvaneApp>();
  if (options_.snapshotEvery) scheduleSnapshots(*options_.snapshotEvery);
  app_->delegate().applicationDidFinishLaunching();

  if (window_)
    runLive(options_.run ? *options_.run : std::numeric_limits<double>::infinity());
  else
    runVirtual(seconds);

  if (stopRequested()) {
    // Interrupted: nothing is written; the temporary home goes with the Mac.
    err_ << "strandle: stopped by signal " << stopSignal << "\n";
    return 128 + stopSignal;
  }
  if (!host_->isTerminating()) {
    if (window_)
      actions_->quit();  // the window closed, or its time is up
    else
      takeOutputs();  // the run ends with Strandle still running
  }
  if (host_->isTerminating()) settleAfterQuit();
  const double realSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart).count();
  const double ran = (scheduler_->now() - start_).count();
  finish();
  printSummary(ran, realSeconds);

  const auto& errors = mac_->timelineErrors();
  for (const auto& e : errors)
    err_ << "strandle: " << scenarioName_ << ": " << describeFailure(scenario_, e) << "\n";
  // The process ends here: a thread still waiting for an app never goes on.
  scheduler_->abandonWaits();
  actions_.reset();
  app_.reset();
  // Nothing the program left queued runs; a task that held its model lets
  // it go now, while the Mac exists.
  scheduler_->endProcess();
  return errors.empty() ? kExitCompleted : kExitFailed;
}

void Run::runVirtual(double seconds) {
  auto& s = *scheduler_;
  const base::Instant end = start_ + base::Seconds(seconds);
  // One instant at a time, so that nothing runs after the program quits.
  while (!host_->isTerminating() && !stopRequested()) {
    const auto next = s.nextDue();
    if (!next || *next > end) {
      s.advanceTo(end);
      break;
    }
    s.advanceTo(*next);
  }
}

void Run::runLive(double seconds) {
  auto& s = *scheduler_;
  window_->attach(*host_);
  LiveDamage damage;
  // At most one look (and one drawing) per refresh of the fastest display.
  const double frame = 1.0 / std::max(1, window_->refreshRate());
  std::optional<double> lastLook;
  std::uint64_t lookedAtWork = 0;
  bool due = true;  // something may have changed since the last look
  while (!host_->isTerminating() && !stopRequested()) {
    bool handled = false;
    if (!window_->pumpEvents(*actions_, handled)) break;
    s.pumpRealTime();
    if (host_->isTerminating()) break;
    const double now = (s.now() - start_).count();
    if (now >= seconds) break;
    // Only work that ran, input, or an animation can change what is shown.
    due = due || handled || s.workRun() != lookedAtWork || damage.animating() || damage.holdsBack();
    if (due && (!lastLook || now - *lastLook >= frame)) {
      if (window_->attach(*host_)) damage.forget();
      const auto changes = damage.collect(*host_, ui::currentMediaTime());
      window_->draw(changes);
      lastLook = now;
      lookedAtWork = s.workRun();
      due = false;
    }
    // Asleep until the next timer, the next frame when a look waits, an
    // event, or the end of the run.
    std::optional<double> wake;
    if (const auto next = s.nextDue()) wake = std::max(0.0, (*next - s.now()).count());
    if ((due || damage.animating() || damage.holdsBack()) && lastLook)
      wake = std::min(wake.value_or(frame), std::max(0.0, *lastLook + frame - now));
    if (std::isfinite(seconds)) wake = std::min(wake.value_or(seconds - now), seconds - now);
    window_->wait(wake);
  }
}

void Run::settleAfterQuit() {
  auto& s = *scheduler_;
  mac_->stopTimeline();
  if (!window_) {
    // The termination steps end first, however long they wait (a slow child
    // process, say), as the process lives until they return.
    const base::Instant stepsLimit = s.now() + base::Seconds(kTerminationLimit);
    while (!host_->hasTerminated()) {
      const auto next = s.nextDue();
      if (!next || *next > stepsLimit) break;
      s.advanceTo(*next);
    }
    const base::Instant limit = s.now() + base::Seconds(kQuitSettleLimit);
    while (!mac_->dockSettled()) {
      const auto next = s.nextDue();
      if (!next || *next > limit) break;
      s.advanceTo(*next);
    }
  }
  dockSettled_ = mac_->dockSettled();
  auto after = mac_->dump();
  after["time"] = std::round((s.now() - start_).count() * 1000) / 1000;
  after["dockSettled"] = dockSettled_;
  nlohmann::json writes = nlohmann::json::array();
  const auto& all = mac_->preferenceWrites();
  for (std::size_t i = std::min(writesAtQuit_, all.size()); i < all.size(); ++i)
    writes.push_back({all[i].first, all[i].second});
  after["preferencesWritten"] = writes;
  dumpAtOutputs_["afterQuit"] = after;
  const ui::OutsideAppFileLimit room;
  if (paths_.dump) writeDump(*paths_.dump, dumpAtOutputs_);
}

void Run::scheduleSnapshots(double every, std::int64_t count) {
  auto& s = *scheduler_;
  // Each set at a whole multiple of the interval from the start, so that the
  // names, made from that multiple, never repeat.
  s.postAt(
      s.mainThread(),
      [this, every, count] {
        if (host_->isTerminating()) return;
        const ui::OutsideAppFileLimit room;
        auto files = writeSnapshots(*host_, *paths_.snapshots, snapshotSuffix(every, count));
        written_.insert(written_.end(), files.begin(), files.end());
        scheduleSnapshots(every, count + 1);
      },
      start_ + base::Seconds(every * static_cast<double>(count)));
}

void Run::takeOutputs() {
  if (outputsTaken_) return;
  outputsTaken_ = true;
  auto* controller = app_ ? &app_->delegate().controller() : nullptr;
  const auto dump = stateDump(*host_, controller, scheduler_->now() - start_);
  dockAtOutputs_ = mac_->dockState();
  dumpAtOutputs_ = dump;
  // The runner's files are no part of the program's: whatever it holds open,
  // they are written.
  const ui::OutsideAppFileLimit room;
  // The log so far goes first: whatever stops the run from here on, what led
  // to it is on disk. The end of the run writes it again, whole.
  if (paths_.log) writeLog(*paths_.log, mac_->logEntries());
  if (paths_.dump) {
    writeDump(*paths_.dump, dump);
    written_.push_back(*paths_.dump);
  }
  if (paths_.layouts) {
    auto files = writeLayouts(*host_, *paths_.layouts);
    written_.insert(written_.end(), files.begin(), files.end());
  }
  if (paths_.snapshots) {
    auto files = writeSnapshots(*host_, *paths_.snapshots);
    written_.insert(written_.end(), files.begin(), files.end());
  }
  if (paths_.ink) {
    writeInk(*host_, *paths_.ink);
    written_.push_back(*paths_.ink);
  }
}

void Run::finish() {
  const ui::OutsideAppFileLimit room;
  // The log runs to the end, termination steps included.
  if (paths_.log) {
    writeLog(*paths_.log, mac_->logEntries());
    written_.push_back(*paths_.log);
  }
  if (paths_.homeCopy) {
    std::error_code ec = platform::removeItem(*paths_.homeCopy);
    if (!ec) fs::create_directories(fs::path(*paths_.homeCopy).parent_path(), ec);
    if (!ec) ec = platform::copyItem(mac_->home(), *paths_.homeCopy);
    if (ec)
      err_ << "strandle: " << *paths_.homeCopy
           << ": the home folder could not be copied: " << ec.message() << "\n";
    else
      written_.push_back(*paths_.homeCopy + "/");
  }
}

void Run::printSummary(double seconds, double realSeconds) {
  out_ << fmt::format("Strandle ran {} for {:.1f} s of {} time ({:.2f} s real){}.\n", scenarioName_,
                      seconds, options_.window ? "real" : "virtual", realSeconds,
                      host_->isTerminating() ? " and quit" : ", still running at the end");
  const auto& mode = dumpAtOutputs_["mode"];
  out_ << fmt::format("  mode: {}\n", mode.is_string() ? mode.get<std::string>() : "-");
  const auto& bars = dumpAtOutputs_["bars"];
  if (!bars.is_array() || bars.empty()) out_ << "  bars: none\n";
  const nlohmann::json* previous = nullptr;
  for (const auto& bar : bars) {
    out_ << barLines(bar, previous);
    previous = &bar;
  }
  if (const auto& item = dumpAtOutputs_["statusItem"]; item.is_object())
    out_ << "  status item: " << joined(item["menu"], " | ") << "\n";
  if (dockAtOutputs_) out_ << "  Dock: " << dockLine(*dockAtOutputs_) << "\n";
  if (host_->isTerminating())
    out_ << "  Dock after quitting: " << dockLine(mac_->dockState())
         << (dockSettled_ ? "" : " (not settled yet when the run ended)") << "\n";
  if (!written_.empty()) {
    out_ << "  files:\n";
    for (const auto& f : written_) out_ << "    " << f << "\n";
  }
}

}  // namespace

void requestStop(int signal) noexcept {
  stopSignal = signal;
}

int runStrandle(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  stopSignal = 0;
  RunOptions options;
  try {
    options = parseArguments(arguments);
  } catch (const UsageError& e) {
    err << "strandle: " << e.what() << "\n";
    return kExitUsage;
  }
  if (options.help) {
    out << usageText();
    return kExitCompleted;
  }
  try {
    Run run(options, out, err);
    return run.execute();
  } catch (const OutputError& e) {
    err << "strandle: " << e.what() << "\n";
    return kExitFailed;
  } catch (const fs::filesystem_error& e) {
    // A home or output path that cannot be used: the input's fault.
    err << "strandle: " << (e.path1().empty() ? std::string("a file") : e.path1().string()) << ": "
        << e.code().message() << "\n";
    return kExitUsage;
  } catch (const std::exception& e) {
    err << "strandle: crashed: " << e.what() << "\n";
    return kExitFailed;
  } catch (...) {
    err << "strandle: crashed\n";
    return kExitFailed;
  }
}

}  // namespace strandle
