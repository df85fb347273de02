#pragma once
// The Mac the program runs on, as the executable hands it over: the
// simulated Mac, with the two parts of the platform the executable itself
// plays on a real Mac. It keeps the program's windows (their numbers and
// objects, as the window server registers them) so that the runner can find,
// draw and click them, and it is the shared application whose `terminate`
// lets the runner take its outputs before the termination steps run.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/application.h"
#include "platform/own_windows.h"
#include "platform/platform.h"
#include "platform/plist.h"
#include "sim/mac.h"

namespace strandle {

class HostPlatform : public platform::Platform {
 public:
  explicit HostPlatform(sim::SimulatedMac& mac);
  ~HostPlatform() override;
  HostPlatform(const HostPlatform&) = delete;
  HostPlatform& operator=(const HostPlatform&) = delete;

  platform::WindowServer& windowServer() override { return mac_.windowServer(); }
  platform::Spaces& spaces() override { return mac_.spaces(); }
  platform::Accessibility& accessibility() override { return mac_.accessibility(); }
  platform::SymbolTable& symbols() override { return mac_.symbols(); }
  platform::DockService& dock() override { return mac_.dock(); }
  platform::Preferences& preferences() override { return mac_.preferences(); }
  platform::Workspace& workspace() override { return mac_.workspace(); }
  platform::Screens& screens() override { return mac_.screens(); }
  platform::Events& events() override { return mac_.events(); }
  platform::StatusBar& statusBar() override { return mac_.statusBar(); }
  platform::Menus& menus() override { return mac_.menus(); }
  platform::Alerts& alerts() override { return mac_.alerts(); }
  platform::Pasteboards& pasteboards() override { return mac_.pasteboards(); }
  platform::Processes& processes() override { return mac_.processes(); }
  platform::FileSystem& fileSystem() override { return mac_.fileSystem(); }
  platform::Permissions& permissions() override { return mac_.permissions(); }
  platform::SystemInfo& systemInfo() override { return mac_.systemInfo(); }
  platform::OwnWindowRegistry& ownWindows() override;
  platform::Application& application() override;
  platform::LogStore& logStore() override { return mac_.logStore(); }
  platform::LoginItems& loginItems() override { return mac_.loginItems(); }
  platform::UserNotifications& userNotifications() override { return mac_.userNotifications(); }
  platform::PowerManagement& power() override { return mac_.power(); }
  platform::AppleEvents& appleEvents() override { return mac_.appleEvents(); }
  platform::DistributedNotificationCenter& distributedNotifications() override {
    return mac_.distributedNotifications();
  }
  platform::QuickLook& quickLook() override { return mac_.quickLook(); }
  platform::FileEvents& fileEvents() override { return mac_.fileEvents(); }
  platform::FileProgressCenter& fileProgressCenter() override { return mac_.fileProgressCenter(); }
  platform::ScreenCapture* screenCapture() override { return mac_.screenCapture(); }
  platform::UpdateFramework* updateFramework() override { return mac_.updateFramework(); }
  platform::DesktopPictures* desktopPictures() override { return mac_.desktopPictures(); }
  platform::ColorPanel* colorPanel() override { return mac_.colorPanel(); }

  sim::SimulatedMac& mac() { return mac_; }
  const sim::SimulatedMac& mac() const { return mac_; }

  // Runs once, when the program asks to terminate, before its delegate hears it.
  void setBeforeTerminate(std::function<void()> hook) { beforeTerminate_ = std::move(hook); }
  bool isTerminating() const;
  // Whether the termination steps have returned (they may wait, for a slow
  // child process, say, while the rest of the Mac goes on).
  bool hasTerminated() const;

  struct ProgramWindow {
    int number = 0;
    platform::OwnWindow* window = nullptr;
    platform::OwnWindowState state;
  };
  // The program's windows that are on screen now, front to back.
  std::vector<ProgramWindow> visibleWindows() const;
  // The window server's list of on-screen windows, front to back, without
  // the desktop.
  std::optional<platform::PlistArray> onScreenWindowList() const;
  // Every window the program has made and not yet released.
  std::vector<ProgramWindow> allWindows() const;

 private:
  class Registry;
  class App;

  sim::SimulatedMac& mac_;
  std::unique_ptr<Registry> registry_;
  std::unique_ptr<App> application_;
  std::function<void()> beforeTerminate_;
};

}  // namespace strandle
