/*
 * Wraps two services of the simulated Mac, its window registry and its application, forwarding
 * calls while noting what the runner asks about later. The registry wrapper maps window numbers to
 * objects; the window queries either join that map with the window server's list or walk it
 * directly. The application wrapper runs the host's hook ahead of the inner termination and tracks
 * how far termination has got. Both wrappers hold plain references into the simulated Mac, which
 * therefore has to outlive the host.
 */
#include "main/host_platform.h"

#include "platform/window_server.h"

namespace strandle {

// Passes every registration on to the simulated window server and keeps the
// number of each window with its object.
class HostPlatform::Registry : public platform::OwnWindowRegistry {
 public:
  explicit Registry(platform::OwnWindowRegistry& inner) : inner_(inner) {}

  int addOwnWindow(platform::OwnWindow* window) override {
    // The inner registry hands out the number, so it is asked first: the map entry is keyed by its
    // answer.
    const int number = inner_.addOwnWindow(window);
    windows_[number] = window;
    return number;
  }
  void removeOwnWindow(int number) override {
    // The map holds bare pointers, so the entry goes first: a window query made during the inner
    // removal no longer reaches this object.
    windows_.erase(number);
    inner_.removeOwnWindow(number);
  }
  void orderOwnWindow(int number, platform::WindowOrdering ordering,
                      std::optional<int> relativeTo) override {
    inner_.orderOwnWindow(number, ordering, relativeTo);
  }
  void ownWindowChanged(int number) override { inner_.ownWindowChanged(number); }
  void setDragPicture(std::optional<platform::DragPicture> picture) override {
    inner_.setDragPicture(std::move(picture));
  }

  const std::map<int, platform::OwnWindow*>& windows() const { return windows_; }

 private:
  platform::OwnWindowRegistry& inner_;
  std::map<int, platform::OwnWindow*> windows_;
};

// The shared application: the simulated one, with the runner's turn first
// when the program terminates.
class HostPlatform::App : public platform::Application {
 public:
  App(platform::Application& inner, HostPlatform& host) : inner_(inner), host_(host) {}

  void setDelegate(platform::ApplicationDelegate* delegate) override {
    inner_.setDelegate(delegate);
  }
  platform::ApplicationDelegate* delegate() override { return inner_.delegate(); }
  void terminate() override {
    if (inner_.isTerminating() || terminating_) return;
    // Set before the hook runs, so a hook that calls terminate again returns at the check above
    // instead of recursing, and isTerminating is already true for it.
    terminating_ = true;
    if (host_.beforeTerminate_) host_.beforeTerminate_();
    inner_.terminate();
    // Reached only when the inner call returns; until then isTerminating is true while
    // hasTerminated is still false.
    terminated_ = true;
  }
  bool isTerminating() override { return terminating_ || inner_.isTerminating(); }
  bool hasTerminated() const { return terminated_; }
  void activate(bool ignoringOtherApps) override { inner_.activate(ignoringOtherApps); }
  bool isActive() override { return inner_.isActive(); }
  bool hasKeyOrModalWindow() override { return inner_.hasKeyOrModalWindow(); }
  bool hasModalWindow() override { return inner_.hasModalWindow(); }
  std::optional<platform::SystemPanel> systemPanel(int windowNumber) override {
    return inner_.systemPanel(windowNumber);
  }
  void setActivationPolicy(platform::ActivationPolicy policy) override {
    inner_.setActivationPolicy(policy);
  }
  platform::ActivationPolicy activationPolicy() override { return inner_.activationPolicy(); }
  platform::Appearance effectiveAppearance() override { return inner_.effectiveAppearance(); }
  base::Subscription observeEffectiveAppearance(std::function<void()> handler) override {
    return inner_.observeEffectiveAppearance(std::move(handler));
  }

 private:
  platform::Application& inner_;
  HostPlatform& host_;
  bool terminating_ = false;
  bool terminated_ = false;
};

// The application wrapper gets the host while it is still being built. That works because its
// constructor only stores the reference; beforeTerminate_, declared later, does not exist yet at
// that point.
HostPlatform::HostPlatform(sim::SimulatedMac& mac)
    : mac_(mac),
      registry_(std::make_unique<Registry>(mac.ownWindows())),
      application_(std::make_unique<App>(mac.application(), *this)) {}

// Defined here because the unique_ptr members need the complete Registry and App types to destroy
// them.
HostPlatform::~HostPlatform() = default;

platform::OwnWindowRegistry& HostPlatform::ownWindows() {
  return *registry_;
}

platform::Application& HostPlatform::application() {
  return *application_;
}

bool HostPlatform::isTerminating() const {
  return application_->isTerminating();
}

bool HostPlatform::hasTerminated() const {
  return application_->hasTerminated();
}

// Walks the server's list rather than the map, which keeps the server's order and drops windows of
// other apps. With 12, 40, 7 on screen and 7 and 12 registered, the result is 12, 7.
std::vector<HostPlatform::ProgramWindow> HostPlatform::visibleWindows() const {
  std::vector<ProgramWindow> out;
  const auto list = onScreenWindowList();
  // A failed read gives the same empty result as having no window on screen.
  if (!list) return out;
  const auto& windows = registry_->windows();
  for (const auto& entry : *list) {
    const auto* dict = entry.dict();
    if (!dict) continue;
    const auto number = dict->find(platform::windowkey::kNumber);
    if (number == dict->end() || !number->second.integer()) continue;
    const auto it = windows.find(static_cast<int>(*number->second.integer()));
    if (it == windows.end()) continue;
    out.push_back({it->first, it->second, it->second->ownWindowState()});
  }
  return out;
}

std::optional<platform::PlistArray> HostPlatform::onScreenWindowList() const {
  return mac_.windowServer().copyWindowInfo(
      platform::windowlist::kOptionOnScreenOnly | platform::windowlist::kExcludeDesktopElements, 0);
}

// Includes windows that are off screen, and follows the map, so the order is by ascending number
// and not front to back.
std::vector<HostPlatform::ProgramWindow> HostPlatform::allWindows() const {
  std::vector<ProgramWindow> out;
  for (const auto& [number, window] : registry_->windows())
    out.push_back({number, window, window->ownWindowState()});
  return out;
}

}  // namespace strandle
