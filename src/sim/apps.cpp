// Running applications and the workspace.

#include <algorithm>
#include <filesystem>

#include "base/scheduler.h"
#include "sim/mac.h"
#include "sim/power.h"
#include "sim/program_icon.h"
#include "sim/services.h"

namespace sim {

// --- SimRunningApplication ---

const AppState* SimRunningApplication::state() const {
  // Null unless this object still stands for a live process: the record under the bundle must be
  // running and carry the same pid. After a restart under a new pid, the old object no longer
  // matches, so it cannot act on the new process.
  if (terminated_) return nullptr;
  auto it = mac_->apps_.find(bundle_);
  if (it == mac_->apps_.end() || it->second.pid != pid_ || !it->second.running) return nullptr;
  return &it->second;
}

// Reads the record directly instead of through state(), so a quit app can still be identified. A
// bundle with no record still gives its id; only a record that withholds it gives nullopt.
std::optional<std::string> SimRunningApplication::bundleIdentifier() const {
  auto it = mac_->apps_.find(bundle_);
  if (it != mac_->apps_.end() && !it->second.reportsBundleIdentifier) return std::nullopt;
  return bundle_;
}

std::optional<std::string> SimRunningApplication::localizedName() const {
  auto it = mac_->apps_.find(bundle_);
  if (it == mac_->apps_.end() || !it->second.reportsName) return std::nullopt;
  return it->second.name;
}

std::optional<std::string> SimRunningApplication::bundleURL() const {
  auto it = mac_->apps_.find(bundle_);
  if (it == mac_->apps_.end() || !it->second.reportsBundleURL) return std::nullopt;
  return it->second.path;
}

std::optional<std::string> SimRunningApplication::executableURL() const {
  auto it = mac_->apps_.find(bundle_);
  return it == mac_->apps_.end() ? std::nullopt : std::optional<std::string>(it->second.executable);
}

// Termination is checked first, so -1 wins over the 0 of an app that reports no pid. state()
// compares the stored pid_, so such an app can still be hidden or activated.
std::int32_t SimRunningApplication::processIdentifier() const {
  if (terminated_) return -1;
  auto it = mac_->apps_.find(bundle_);
  if (it != mac_->apps_.end() && !it->second.reportsPid) return 0;
  return pid_;
}

std::optional<platform::Icon> SimRunningApplication::icon() const {
  auto it = mac_->apps_.find(bundle_);
  if (it == mac_->apps_.end()) return std::nullopt;
  return platform::Icon{it->second.icon, it->second.path, mac_->appIcon(bundle_)};
}

platform::ActivationPolicy SimRunningApplication::activationPolicy() const {
  auto it = mac_->apps_.find(bundle_);
  return it == mac_->apps_.end() ? platform::ActivationPolicy::prohibited : it->second.policy;
}

std::optional<base::Date> SimRunningApplication::launchDate() const {
  const AppState* s = state();
  return s ? std::optional<base::Date>(s->launchDate) : std::nullopt;
}

bool SimRunningApplication::isFinishedLaunching() const {
  const AppState* s = state();
  return s && s->finishedLaunching;
}

bool SimRunningApplication::isHidden() const {
  const AppState* s = state();
  return s && s->hidden;
}

bool SimRunningApplication::isActive() const {
  return state() && mac_->frontPid_ == pid_;
}

bool SimRunningApplication::hide() {
  // The result says whether there was a live process to ask, not whether its visibility changed:
  // hiding a hidden app also returns true.
  if (!state()) return false;
  mac_->setHidden(bundle_, true);
  return true;
}

bool SimRunningApplication::unhide() {
  if (!state()) return false;
  mac_->setHidden(bundle_, false);
  return true;
}

bool SimRunningApplication::activate(bool) {
  if (!state()) return false;
  mac_->activate(bundle_);
  return true;
}

bool SimRunningApplication::terminate() {
  // True means the request found a live process, not that it has quit: the quit itself is
  // scheduled 0.1 seconds later.
  const AppState* s = state();
  if (!s) return false;
  // An app that does not answer does not quit when asked.
  if (s->answerDelay == kNeverAnswers) return true;
  // The task takes copies rather than `this`, since this object may be gone when it runs.
  auto* mac = mac_;
  const std::string bundle = bundle_;
  const std::int32_t pid = pid_;
  mac->onMain(
      [mac, bundle, pid] {
        // The pid is compared again because the app may have restarted meanwhile: if process 501
        // was asked and the bundle now runs as 502, the new one is left alone.
        if (const AppState* a = mac->app(bundle); a && a->running && a->pid == pid)
          mac->terminate(bundle);
      },
      base::Seconds(0.1));
  return true;
}

bool SimRunningApplication::forceTerminate() {
  // Calls the Mac's terminate at once, without looking at answerDelay, so it also reaches an app
  // that ignores terminate().
  if (!state()) return false;
  mac_->terminate(bundle_, true);
  return true;
}

// --- SimOwnApplication ---

std::optional<std::string> SimOwnApplication::bundleIdentifier() const {
  const std::string id = mac_->systemInfo().mainBundleIdentifier();
  return id.empty() ? std::nullopt : std::optional<std::string>(id);
}

std::optional<std::string> SimOwnApplication::bundleURL() const {
  return mac_->systemInfo().mainBundlePath();
}

std::optional<std::string> SimOwnApplication::executableURL() const {
  return mac_->systemInfo().mainBundlePath() + "/Contents/MacOS/Strandle";
}

std::int32_t SimOwnApplication::processIdentifier() const {
  return mac_->ownPid_;
}

platform::ActivationPolicy SimOwnApplication::activationPolicy() const {
  return mac_->application().activationPolicy();
}

bool SimOwnApplication::isActive() const {
  return mac_->programActive_;
}

bool SimOwnApplication::activate(bool allWindows) {
  mac_->application().activate(allWindows);
  return true;
}

// --- SimWorkspace ---

std::vector<platform::RunningApplicationRef> SimWorkspace::runningApplications() {
  // Kept as the concrete type because the sort needs pid(); the return converts to the platform's
  // references. Sorting by pid gives launch order only while later launches get higher pids.
  std::vector<std::shared_ptr<SimRunningApplication>> list;
  for (auto& [bundle, a] : mac_.apps_)
    if (a.running && a.object) list.push_back(a.object);
  // In launch order, as the workspace lists them.
  std::sort(list.begin(), list.end(),
            [](const auto& x, const auto& y) { return x->pid() < y->pid(); });
  return {list.begin(), list.end()};
}

// While the program is active, it is the front app, as on the Mac.
platform::RunningApplicationRef SimWorkspace::frontmostApplication() {
  if (mac_.programActive_) return ownApplication();
  if (AppState* a = mac_.appByPid(mac_.frontPid_)) return a->object;
  return nullptr;
}

platform::RunningApplicationRef SimWorkspace::runningApplication(std::int32_t pid) {
  // The pid > 0 test keeps a query for 0 or -1, which processIdentifier() can return, from
  // matching the program itself.
  if (pid > 0 && pid == mac_.ownPid_) return ownApplication();
  if (AppState* a = mac_.appByPid(pid)) return a->object;
  return nullptr;
}

platform::RunningApplicationRef SimWorkspace::ownApplication() {
  if (!own_) own_ = std::make_shared<SimOwnApplication>(mac_);
  return own_;
}

std::optional<std::string> SimWorkspace::urlForApplication(const std::string& bundle) {
  if (const AppState* a = mac_.app(bundle)) return a->path;
  return std::nullopt;
}

std::optional<std::string> SimWorkspace::urlForApplicationToOpen(const std::string& url) {
  auto all = urlsForApplicationsToOpen(url);
  if (all.empty()) return std::nullopt;
  return all.front();
}

std::vector<std::string> SimWorkspace::urlsForApplicationsToOpen(const std::string& url) {
  std::vector<std::string> out;
  const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
  for (const char* bundle : {"com.apple.Safari", "com.apple.finder"}) {
    // Keeps Safari for web URLs and the Finder for all others, so the list holds at most one path,
    // and none when app() finds no record.
    if (web != (std::string(bundle) == "com.apple.Safari")) continue;
    if (const AppState* a = mac_.app(bundle)) out.push_back(a->path);
  }
  return out;
}

void SimWorkspace::openApplication(const std::string& appPath,
                                   const platform::OpenConfiguration& configuration,
                                   platform::OpenCompletion completion) {
  if (appPath == SimScreenSaver::kEnginePath) {
    opened.push_back(appPath);
    mac_.screenSaver().engineOpened();
    mac_.onMain([completion] {
      if (completion) completion(nullptr, std::nullopt);
    });
    return;
  }
  // The path must equal the recorded one exactly. This failure and the next return before `opened`
  // is touched, so the app path is noted only when a launch goes ahead.
  AppState* found = nullptr;
  for (auto& [bundle, a] : mac_.apps_)
    if (a.path == appPath) found = &a;
  if (!found) {
    mac_.onMain([completion, appPath] {
      if (completion)
        completion(nullptr, "The application \"" + appPath + "\" could not be found.");
    });
    return;
  }
  if (failsToOpen.contains(appPath)) {
    mac_.onMain([completion, appPath] {
      if (completion)
        completion(nullptr, "The application \"" + appPath + "\" could not be launched.");
    });
    return;
  }
  opened.push_back(appPath);
  const std::string bundle = found->bundle;
  // Read before launch(), which can change the record. It decides the wait below: 0.45 seconds for
  // a fresh start, none for an app already running.
  const bool wasRunning = found->running;
  mac_.launch(bundle);
  if (!configuration.activates && !wasRunning) {
    // Launched in the background: it does not come forward.
  }
  auto* mac = &mac_;
  mac_.onMain(
      [mac, bundle, completion] {
        // Looked up again by bundle, since the app may have quit during the wait; the completion
        // then gets an error instead of a dead app's object.
        AppState* a = mac->app(bundle);
        if (!completion) return;
        if (!a || !a->running)
          completion(nullptr, "The application quit while it was launching.");
        else
          completion(a->object, std::nullopt);
      },
      base::Seconds(wasRunning ? 0.0 : 0.45));
}

void SimWorkspace::openURLs(const std::vector<std::string>& urls, const std::string& appPath,
                            const platform::OpenConfiguration& configuration,
                            platform::OpenCompletion completion) {
  // The URLs are noted ahead of the app path and stay in `opened` even if the app cannot be found
  // or launched.
  for (const auto& u : urls) opened.push_back(u);
  openApplication(appPath, configuration, std::move(completion));
}

bool SimWorkspace::openURL(const std::string& url) {
  opened.push_back(url);
  return true;
}

void SimWorkspace::activateFileViewerSelecting(const std::vector<std::string>& paths) {
  // `opened` takes the paths one by one, while `revealed` keeps each call as a group: two paths
  // add two entries to the first and one to the second.
  for (const auto& p : paths) opened.push_back(p);
  revealed.push_back(paths);
  mac_.activate("com.apple.finder");
}

platform::Icon SimWorkspace::iconForFile(const std::string& path) {
  for (const auto& [bundle, a] : mac_.apps_)
    if (a.path == path) return {a.icon, path, mac_.appIcon(bundle)};
  if (path == kProgramBundlePath) return programIcon();
  // With an error code, is_directory answers false for a path that does not exist instead of
  // throwing, so such a path is drawn as a file, not a folder.
  std::error_code ec;
  const bool folder = std::filesystem::is_directory(path, ec);
  return fileIcon(path, folder);
}

}  // namespace sim
