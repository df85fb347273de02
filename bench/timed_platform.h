/*
 * Splits a bench's cost in two by standing between the program and a platform and timing what the
 * platform does. TimedPlatform owns the one AnswerMeter and builds five service wrappers and a
 * table of wrapped functions that share it. A measured call enters a wrapper, goes through
 * AnswerMeter::time to the inner object, and leaves its thread time in the sum on the way out.
 * Calls left out of the measurement go straight to the inner platform. The inner platform has to
 * outlive the wrapper, and the wrapper has to outlive the use of services, apps and functions
 * obtained from it.
 */
#pragma once
// A thin pass-through in front of the simulated Mac that measures how long
// the Mac takes to answer, so that a bench can report the program's own
// share of its work next to the whole. Every call the model's window reads
// and regroups make (the window server, Spaces, Accessibility, screens, the
// workspace and its running apps, and every private function found by name)
// goes to the wrapped platform unchanged, and the thread time spent inside
// it is added to `answerSeconds`. Reading, checking and copying the answers
// stays with the caller, and so outside the measured part. The other services
// are handed through unmeasured: the window read path does not use them.
//
// Owned by a bench, installed in place of the wrapped platform; the sum may
// be added to from a reader's thread, the rest is used on the main thread.
// The Mac never calls back through this object while it answers, so calls do
// not nest.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "platform/accessibility.h"
#include "platform/platform.h"
#include "platform/private_functions.h"
#include "platform/screens.h"
#include "platform/spaces.h"
#include "platform/symbols.h"
#include "platform/window_server.h"
#include "platform/workspace.h"
#include "thread_clock.h"

namespace bench {

// The thread time spent answering, summed over calls.
class AnswerMeter {
 public:
  // What one reading of the thread clock costs (a system call here, a few
  // hundred nanoseconds): each measured call adds two readings, about one
  // inside what it measures and one outside, which a bench takes off.
  const double readingSeconds = readingCost();

  // The result type is passed on exactly, so one template serves void, values and references. A
  // returned value is built while the guard is still alive, which puts the cost of building the
  // answer inside the measured time.
  template <class F>
  decltype(auto) time(F&& answer) {
    // The clock is read as the last step before the answer starts and again in the guard's
    // destructor. Both readings happen on the calling thread, as a per-thread clock requires.
    const Stop stop{*this, threadSeconds()};
    return std::forward<F>(answer)();
  }
  // The clock's own share is still in this figure, and calls() * readingSeconds estimates it: at
  // 300 ns a reading, 1000 calls carry about 0.0003 s.
  double seconds() const { return static_cast<double>(nanos_.load()) * 1e-9; }
  // How many answers were measured.
  std::int64_t calls() const { return calls_.load(); }
  // The counters are cleared one after the other, so this belongs between measured passes. A call
  // ending on another thread between the two stores would leave its time in the sum without its
  // count.
  void reset() {
    nanos_ = 0;
    calls_ = 0;
  }

 private:
  // Being static, this touches no counter, which matters because it runs before they are
  // initialised.
  static double readingCost() {
    constexpr int kReadings = 20000;
    const double begin = threadSeconds();
    for (int i = 0; i < kReadings; ++i) (void)threadSeconds();
    // The span between the outer samples covers the loop's 20000 readings plus the tail of the
    // opening one and the head of the closing one, together one more. A span of 0.0060003 s over
    // 20001 gives 300 ns.
    return (threadSeconds() - begin) / (kReadings + 1);
  }

  // The work is done in the destructor, so a void answer, a returned value and an exception are
  // all recorded by the same code.
  struct Stop {
    AnswerMeter& meter;
    double begin;
    ~Stop() {
      // The span is cut to whole nanoseconds, so 0.0000025 s adds about 2500 and less than one
      // nanosecond is lost per call. Time and count are separate atomic steps, so another thread
      // may briefly see one without the other.
      meter.nanos_ += static_cast<std::int64_t>((threadSeconds() - begin) * 1e9);
      ++meter.calls_;
    }
  };
  // Signed 64-bit nanoseconds hold about 292 years of thread time, so a run does not overflow the
  // sum.
  std::atomic<std::int64_t> nanos_{0};
  std::atomic<std::int64_t> calls_{0};
};

// The methods dereference the inner ref unchecked, so it must not be null; TimedWorkspace::wrapped
// sees to that before it builds one. Commands such as hide and terminate are measured like the
// queries.
class TimedRunningApplication final : public platform::RunningApplication {
 public:
  TimedRunningApplication(platform::RunningApplicationRef inner, AnswerMeter& meter)
      : inner_(std::move(inner)), meter_(meter) {}
  std::optional<std::string> bundleIdentifier() const override {
    return meter_.time([&] { return inner_->bundleIdentifier(); });
  }
  std::optional<std::string> localizedName() const override {
    return meter_.time([&] { return inner_->localizedName(); });
  }
  std::optional<std::string> bundleURL() const override {
    return meter_.time([&] { return inner_->bundleURL(); });
  }
  std::optional<std::string> executableURL() const override {
    return meter_.time([&] { return inner_->executableURL(); });
  }
  std::int32_t processIdentifier() const override {
    return meter_.time([&] { return inner_->processIdentifier(); });
  }
  std::optional<platform::Icon> icon() const override {
    return meter_.time([&] { return inner_->icon(); });
  }
  platform::ActivationPolicy activationPolicy() const override {
    return meter_.time([&] { return inner_->activationPolicy(); });
  }
  std::optional<base::Date> launchDate() const override {
    return meter_.time([&] { return inner_->launchDate(); });
  }
  bool isFinishedLaunching() const override {
    return meter_.time([&] { return inner_->isFinishedLaunching(); });
  }
  bool isTerminated() const override {
    return meter_.time([&] { return inner_->isTerminated(); });
  }
  bool isHidden() const override {
    return meter_.time([&] { return inner_->isHidden(); });
  }
  bool isActive() const override {
    return meter_.time([&] { return inner_->isActive(); });
  }
  bool hide() override {
    return meter_.time([&] { return inner_->hide(); });
  }
  bool unhide() override {
    return meter_.time([&] { return inner_->unhide(); });
  }
  bool activate(bool allWindows) override {
    return meter_.time([&] { return inner_->activate(allWindows); });
  }
  bool terminate() override {
    return meter_.time([&] { return inner_->terminate(); });
  }
  bool forceTerminate() override {
    return meter_.time([&] { return inner_->forceTerminate(); });
  }

 private:
  // A shared ref, so the inner app object lives at least as long as its wrapper.
  platform::RunningApplicationRef inner_;
  // A reference member can be written through in const methods, which lets the const queries add
  // to the meter. It does not keep the meter alive, so an app ref must not be used once the
  // TimedPlatform it came from is gone.
  AnswerMeter& meter_;
};

// App, URL, icon and image lookups are measured; opening, recycling, ejecting and the like are
// handed through. Apps returned by the three app queries are replaced by their wrappers, so that
// later questions put to them are measured too.
class TimedWorkspace final : public platform::Workspace {
 public:
  TimedWorkspace(platform::Workspace& inner, AnswerMeter& meter) : inner_(inner), meter_(meter) {}

  std::vector<platform::RunningApplicationRef> runningApplications() override {
    // Only the inner call is timed. The map lookups and wrapper building below are this class's
    // own work and stay out of the sum.
    auto apps = meter_.time([&] { return inner_.runningApplications(); });
    // Entries are replaced in place, so the order and length of the inner list are kept, and a
    // null entry stays null.
    for (auto& app : apps) app = wrapped(std::move(app));
    return apps;
  }
  // A null answer stays null. Otherwise the ref equals the one runningApplications gives for the
  // same inner ref, so callers can compare the two.
  platform::RunningApplicationRef frontmostApplication() override {
    return wrapped(meter_.time([&] { return inner_.frontmostApplication(); }));
  }
  platform::RunningApplicationRef runningApplication(std::int32_t pid) override {
    return wrapped(meter_.time([&] { return inner_.runningApplication(pid); }));
  }
  // Listeners connect to the inner workspace's own signal, so its emissions reach them without
  // passing through this class or the meter.
  base::Signal<>& runningApplicationsChanged() override {
    return inner_.runningApplicationsChanged();
  }
  base::Signal<const platform::WorkspaceNotification&>& notifications() override {
    return inner_.notifications();
  }
  std::optional<std::string> urlForApplication(const std::string& bundleIdentifier) override {
    return meter_.time([&] { return inner_.urlForApplication(bundleIdentifier); });
  }
  std::optional<std::string> urlForApplicationToOpen(const std::string& url) override {
    return meter_.time([&] { return inner_.urlForApplicationToOpen(url); });
  }
  std::vector<std::string> urlsForApplicationsToOpen(const std::string& url) override {
    return meter_.time([&] { return inner_.urlsForApplicationsToOpen(url); });
  }
  // As this is not measured, a completion that runs inside the call can ask measured questions
  // without its time being counted twice.
  void openApplication(const std::string& appPath, const platform::OpenConfiguration& configuration,
                       platform::OpenCompletion completion) override {
    inner_.openApplication(appPath, configuration, std::move(completion));
  }
  void openURLs(const std::vector<std::string>& urls, const std::string& appPath,
                const platform::OpenConfiguration& configuration,
                platform::OpenCompletion completion) override {
    inner_.openURLs(urls, appPath, configuration, std::move(completion));
  }
  bool openURL(const std::string& url) override { return inner_.openURL(url); }
  void activateFileViewerSelecting(const std::vector<std::string>& paths) override {
    inner_.activateFileViewerSelecting(paths);
  }
  platform::Icon iconForFile(const std::string& path) override {
    return meter_.time([&] { return inner_.iconForFile(path); });
  }
  platform::Icon iconForContentType(const std::string& type) override {
    return meter_.time([&] { return inner_.iconForContentType(type); });
  }
  std::optional<platform::Icon> imageNamed(const std::string& name) override {
    return meter_.time([&] { return inner_.imageNamed(name); });
  }
  // Unmeasured, unlike the icon lookups above, so its time falls into the caller's share.
  std::optional<std::string> contentTypeForExtension(const std::string& extension) override {
    return inner_.contentTypeForExtension(extension);
  }
  std::optional<std::string> unmountAndEjectDevice(const std::string& path) override {
    return inner_.unmountAndEjectDevice(path);
  }
  void recycle(const std::vector<std::string>& paths,
               std::function<void(std::optional<std::string> error)> completion) override {
    inner_.recycle(paths, std::move(completion));
  }
  std::vector<std::string> fileLabels() override { return inner_.fileLabels(); }
  bool performService(const std::string& name, const std::string& pasteboardName) override {
    return inner_.performService(name, pasteboardName);
  }
  platform::MenuItem standardShareMenuItem(const std::vector<std::string>& paths) override {
    return inner_.standardShareMenuItem(paths);
  }
  bool showQuickLook(const std::string& path, int windowLevel) override {
    return inner_.showQuickLook(path, windowLevel);
  }

 private:
  // One wrapper per running app, so that the same app is the same object on
  // every call, as the program expects.
  platform::RunningApplicationRef wrapped(platform::RunningApplicationRef app) {
    // Without this check a null ref would get a map entry and a wrapper that is not null, and
    // callers testing for "no app" would go on to call through it.
    if (!app) return app;
    // Indexing inserts an empty slot the first time an inner ref is seen and finds the stored
    // wrapper afterwards. The identity rule therefore rests on the inner workspace returning the
    // same ref for the same app.
    auto& slot = apps_[app];
    if (!slot) slot = std::make_shared<TimedRunningApplication>(app, meter_);
    return slot;
  }

  platform::Workspace& inner_;
  AnswerMeter& meter_;
  // Keys own the inner apps, so the address of one that has quit cannot be reused for another
  // while its entry stands. Entries are not removed, so the map grows with the distinct apps seen.
  // It has no lock, so the three app queries must stay on one thread.
  std::map<platform::RunningApplicationRef, platform::RunningApplicationRef> apps_;
};

// All the methods here are measured, the two screen capture permission calls included.
class TimedWindowServer final : public platform::WindowServer {
 public:
  TimedWindowServer(platform::WindowServer& inner, AnswerMeter& meter)
      : inner_(inner), meter_(meter) {}
  std::optional<platform::PlistArray> copyWindowInfo(std::uint32_t options,
                                                     platform::CGWindowID relative) override {
    // An empty optional is returned as it came and still counts as one answer. Walking through the
    // returned array happens after the clock has stopped.
    return meter_.time([&] { return inner_.copyWindowInfo(options, relative); });
  }
  int windowLevelForKey(int key) override {
    return meter_.time([&] { return inner_.windowLevelForKey(key); });
  }
  std::vector<platform::CGDirectDisplayID> activeDisplayList() override {
    return meter_.time([&] { return inner_.activeDisplayList(); });
  }
  platform::CGDirectDisplayID mainDisplayID() override {
    return meter_.time([&] { return inner_.mainDisplayID(); });
  }
  base::Rect displayBounds(platform::CGDirectDisplayID display) override {
    return meter_.time([&] { return inner_.displayBounds(display); });
  }
  std::optional<std::string> displayUUID(platform::CGDirectDisplayID display) override {
    return meter_.time([&] { return inner_.displayUUID(display); });
  }
  std::vector<platform::CGDirectDisplayID> displaysWithPoint(base::Point point) override {
    return meter_.time([&] { return inner_.displaysWithPoint(point); });
  }
  bool preflightScreenCaptureAccess() override {
    return meter_.time([&] { return inner_.preflightScreenCaptureAccess(); });
  }
  bool requestScreenCaptureAccess() override {
    return meter_.time([&] { return inner_.requestScreenCaptureAccess(); });
  }

 private:
  platform::WindowServer& inner_;
  AnswerMeter& meter_;
};

// Private functions found by name bypass this class; TimedPlatform::pass meters those into the
// same sum.
class TimedSpaces final : public platform::Spaces {
 public:
  TimedSpaces(platform::Spaces& inner, AnswerMeter& meter) : inner_(inner), meter_(meter) {}
  platform::PlistValue managedDisplaySpaces() override {
    return meter_.time([&] { return inner_.managedDisplaySpaces(); });
  }
  platform::SpaceID activeSpace() override {
    return meter_.time([&] { return inner_.activeSpace(); });
  }
  std::vector<platform::SpaceID> spacesForWindow(std::uint32_t window) override {
    return meter_.time([&] { return inner_.spacesForWindow(window); });
  }

 private:
  platform::Spaces& inner_;
  AnswerMeter& meter_;
};

class TimedScreens final : public platform::Screens {
 public:
  TimedScreens(platform::Screens& inner, AnswerMeter& meter) : inner_(inner), meter_(meter) {}
  std::vector<platform::Screen> screens() override {
    return meter_.time([&] { return inner_.screens(); });
  }
  std::optional<platform::Screen> mainScreen() override {
    return meter_.time([&] { return inner_.mainScreen(); });
  }
  // Handed through like the workspace signals, so the handlers' work is not counted as answer
  // time.
  base::Signal<>& screenParametersChanged() override { return inner_.screenParametersChanged(); }

 private:
  platform::Screens& inner_;
  AnswerMeter& meter_;
};

// Each request carries its own pair of clock readings, so the overhead grows with the number of
// requests: reading 5 attributes on each of 400 windows makes 2000 measured calls, about 0.6 ms
// inside the sum at 300 ns a reading.
class TimedAccessibility final : public platform::Accessibility {
 public:
  TimedAccessibility(platform::Accessibility& inner, AnswerMeter& meter)
      : inner_(inner), meter_(meter) {}
  bool isProcessTrusted() override {
    return meter_.time([&] { return inner_.isProcessTrusted(); });
  }
  bool isProcessTrustedWithPrompt(bool prompt) override {
    return meter_.time([&] { return inner_.isProcessTrustedWithPrompt(prompt); });
  }
  platform::AXElement createApplication(std::int32_t pid) override {
    return meter_.time([&] { return inner_.createApplication(pid); });
  }
  platform::AXElement createSystemWide() override {
    return meter_.time([&] { return inner_.createSystemWide(); });
  }
  platform::AXError setMessagingTimeout(const platform::AXElement& element,
                                        float seconds) override {
    return meter_.time([&] { return inner_.setMessagingTimeout(element, seconds); });
  }
  platform::AXResult<std::int32_t> pid(const platform::AXElement& element) override {
    return meter_.time([&] { return inner_.pid(element); });
  }
  // A failed read returns its error unchanged and is counted like a success, so calls() tells how
  // many requests were made, not how many values came back.
  platform::AXResult<platform::AXValue> copyAttributeValue(const platform::AXElement& element,
                                                           const std::string& attribute) override {
    return meter_.time([&] { return inner_.copyAttributeValue(element, attribute); });
  }
  platform::AXResult<std::vector<std::string>> copyAttributeNames(
      const platform::AXElement& element) override {
    return meter_.time([&] { return inner_.copyAttributeNames(element); });
  }
  platform::AXResult<bool> isAttributeSettable(const platform::AXElement& element,
                                               const std::string& attribute) override {
    return meter_.time([&] { return inner_.isAttributeSettable(element, attribute); });
  }
  platform::AXError setAttributeValue(const platform::AXElement& element,
                                      const std::string& attribute,
                                      const platform::AXValue& value) override {
    return meter_.time([&] { return inner_.setAttributeValue(element, attribute, value); });
  }
  platform::AXError performAction(const platform::AXElement& element,
                                  const std::string& action) override {
    return meter_.time([&] { return inner_.performAction(element, action); });
  }
  platform::AXResult<platform::AXElement> copyElementAtPosition(const platform::AXElement& element,
                                                                float x, float y) override {
    return meter_.time([&] { return inner_.copyElementAtPosition(element, x, y); });
  }
  // The callback goes to the inner service unwrapped and the observer comes back as the inner one,
  // so neither setting it up nor its later callbacks touch the meter.
  platform::AXResult<std::shared_ptr<platform::AXObserver>> createObserver(
      std::int32_t pid, platform::AXObserver::Callback callback) override {
    return inner_.createObserver(pid, std::move(callback));
  }

 private:
  platform::Accessibility& inner_;
  AnswerMeter& meter_;
};

// The wrapped platform with the measured services in front of it.
class TimedPlatform final : public platform::Platform {
 public:
  // The five service references are fetched once, here, so the inner platform must go on using the
  // same service objects for as long as this one lives.
  explicit TimedPlatform(platform::Platform& inner)
      : inner_(inner),
        windowServer_(inner.windowServer(), meter),
        spaces_(inner.spaces(), meter),
        accessibility_(inner.accessibility(), meter),
        screens_(inner.screens(), meter),
        workspace_(inner.workspace(), meter) {
    namespace sym = platform::sym;
    // The table is filled only by this list, at construction. A function that is not listed cannot
    // be found through symbols() here even if the inner platform has it, so a newly used private
    // function needs its own line. Functions added to the inner table later are not picked up
    // either.
    pass(sym::CoreDockGetTileSize);
    pass(sym::CoreDockSetTileSize);
    pass(sym::CoreDockGetAutoHideEnabled);
    pass(sym::CoreDockSetAutoHideEnabled);
    pass(sym::CoreDockGetOrientationAndPinning);
    pass(sym::CoreDockSetOrientationAndPinning);
    pass(sym::CoreDockIsMagnificationEnabled);
    pass(sym::CoreDockSetMagnificationEnabled);
    pass(sym::CGSMainConnectionID);
    pass(sym::SLSNewConnection);
    pass(sym::CGSCopyManagedDisplaySpaces);
    pass(sym::SLSCopyWindowsWithOptionsAndTags);
    pass(sym::SLSCopySpacesForWindows);
    pass(sym::SLSSpaceCreate);
    pass(sym::SLSSpaceSetAbsoluteLevel);
    pass(sym::SLSShowSpaces);
    pass(sym::SLSAddWindowsToSpaces);
    pass(sym::SLSRemoveWindowsFromSpaces);
    pass(sym::CGSGetActiveSpace);
    pass(sym::SLSSpaceSetFrontPSN);
    pass(sym::CGSHWCaptureWindowList);
    pass(sym::CGWindowListCreate);
    pass(sym::CGSIsSymbolicHotKeyEnabled);
    pass(sym::CGSGetSymbolicHotKeyValue);
    pass(sym::GetProcessForPID);
    pass(sym::SLPSSetFrontProcessWithOptions);
    pass(sym::SLPSPostEventRecordTo);
    pass(sym::AXUIElementGetWindow);
    pass(sym::AXUIElementCreateWithRemoteToken);
    // This is a class, not a function, so pass cannot wrap it. It is provided as it was looked up,
    // with no meter around it, and is left out when the inner table lacks it.
    if (auto move = inner.symbols().lookupClass(sym::kBridgedMoveOperationClass))
      symbols_.provideClass(std::move(*move));
  }

  // Declared ahead of the private members because members are built in declaration order and
  // destroyed in reverse: the wrappers take a reference to it, so it must exist first and go last.
  // Building it takes about 20000 clock readings, so a TimedPlatform belongs outside the timed
  // loop.
  AnswerMeter meter;

  // These six accessors return this object's own members, so the references stay the same from
  // call to call and end with this object.
  platform::WindowServer& windowServer() override { return windowServer_; }
  platform::Spaces& spaces() override { return spaces_; }
  platform::Accessibility& accessibility() override { return accessibility_; }
  platform::SymbolTable& symbols() override { return symbols_; }
  platform::Screens& screens() override { return screens_; }
  platform::Workspace& workspace() override { return workspace_; }

  // From here on each accessor asks the inner platform on every call and returns its object
  // directly.
  platform::DockService& dock() override { return inner_.dock(); }
  platform::Preferences& preferences() override { return inner_.preferences(); }
  platform::Events& events() override { return inner_.events(); }
  platform::StatusBar& statusBar() override { return inner_.statusBar(); }
  platform::Menus& menus() override { return inner_.menus(); }
  platform::Alerts& alerts() override { return inner_.alerts(); }
  platform::Pasteboards& pasteboards() override { return inner_.pasteboards(); }
  platform::Processes& processes() override { return inner_.processes(); }
  platform::FileSystem& fileSystem() override { return inner_.fileSystem(); }
  platform::Permissions& permissions() override { return inner_.permissions(); }
  platform::SystemInfo& systemInfo() override { return inner_.systemInfo(); }
  platform::OwnWindowRegistry& ownWindows() override { return inner_.ownWindows(); }
  platform::Application& application() override { return inner_.application(); }
  platform::LogStore& logStore() override { return inner_.logStore(); }
  platform::LoginItems& loginItems() override { return inner_.loginItems(); }
  platform::UserNotifications& userNotifications() override { return inner_.userNotifications(); }
  platform::PowerManagement& power() override { return inner_.power(); }
  platform::DistributedNotificationCenter& distributedNotifications() override {
    return inner_.distributedNotifications();
  }
  platform::AppleEvents& appleEvents() override { return inner_.appleEvents(); }
  platform::QuickLook& quickLook() override { return inner_.quickLook(); }
  platform::FileEvents& fileEvents() override { return inner_.fileEvents(); }
  platform::FileProgressCenter& fileProgressCenter() override {
    return inner_.fileProgressCenter();
  }
  // These four return pointers and hand on whatever the inner platform gives, null included, so a
  // caller's test for the service gives the same result as without the wrapper.
  platform::ScreenCapture* screenCapture() override { return inner_.screenCapture(); }
  platform::UpdateFramework* updateFramework() override { return inner_.updateFramework(); }
  platform::DesktopPictures* desktopPictures() override { return inner_.desktopPictures(); }
  platform::ColorPanel* colorPanel() override { return inner_.colorPanel(); }

 private:
  // Provides the wrapped Mac's function, measured, under the same name.
  template <class R, class... Args>
  void pass(platform::Symbol<R(Args...)> symbol) {
    // The signature is deduced from the symbol's type, so the measured version is stored under the
    // same type that a later lookup will use.
    auto function = inner_.symbols().lookup(symbol);
    // A function missing from the inner table stays missing here, so the program takes the same
    // path as it would on the wrapped platform. Providing a wrapper anyway would make it look
    // present.
    if (!function) return;
    // The stored function keeps a pointer to this object to reach the meter. The meter's atomics
    // make the object impossible to copy or move, so that pointer cannot come to mean another
    // instance.
    symbols_.provide(symbol,
                     std::function<R(Args...)>([this, f = std::move(*function)](Args... args) -> R {
                       // Forwarding by declared type moves by-value arguments on and keeps
                       // reference arguments as references, so results written through them reach
                       // the caller. The explicit return type keeps a returned reference from
                       // turning into a copy.
                       return meter.time([&]() -> R { return f(std::forward<Args>(args)...); });
                     }));
  }

  // Not owned: whoever built the inner platform keeps it alive.
  platform::Platform& inner_;
  TimedWindowServer windowServer_;
  TimedSpaces spaces_;
  TimedAccessibility accessibility_;
  TimedScreens screens_;
  TimedWorkspace workspace_;
  // Built last and filled in the constructor's body, when the meter its functions use is ready;
  // destroyed first, before that meter goes.
  platform::SymbolTable symbols_;
};

}  // namespace bench
