#pragma once
// The Mac as the program reaches it: one installed Platform gives each
// service (window server, Spaces, Accessibility, the Dock, preferences,
// workspace, screens, events, menus, pasteboards, files, processes, ...).
// On a real Mac each service would wrap the system's frameworks; here the
// simulated Mac (src/sim) implements them. The program includes this layer,
// never the simulator.

#include <stdexcept>

namespace platform {

class WindowServer;
class Spaces;
class Accessibility;
class SymbolTable;
class DockService;
class Preferences;
class Workspace;
class Screens;
class Events;
class StatusBar;
class Menus;
class Alerts;
class Pasteboards;
class Processes;
class FileSystem;
class Permissions;
class SystemInfo;
class OwnWindowRegistry;
class Application;
class LogStore;
class LoginItems;
class UserNotifications;
class ScreenCapture;
class UpdateFramework;
class PowerManagement;
class AppleEvents;
class DistributedNotificationCenter;
class DesktopPictures;
class ColorPanel;
class QuickLook;
class FileEvents;
class FileProgressCenter;

class Platform {
 public:
  virtual ~Platform() = default;

  virtual WindowServer& windowServer() = 0;
  virtual Spaces& spaces() = 0;
  virtual Accessibility& accessibility() = 0;
  // Private functions looked up by name.
  virtual SymbolTable& symbols() = 0;
  virtual DockService& dock() = 0;
  virtual Preferences& preferences() = 0;
  virtual Workspace& workspace() = 0;
  virtual Screens& screens() = 0;
  virtual Events& events() = 0;
  virtual StatusBar& statusBar() = 0;
  virtual Menus& menus() = 0;
  virtual Alerts& alerts() = 0;
  virtual Pasteboards& pasteboards() = 0;
  virtual Processes& processes() = 0;
  virtual FileSystem& fileSystem() = 0;
  virtual Permissions& permissions() = 0;
  virtual SystemInfo& systemInfo() = 0;
  virtual OwnWindowRegistry& ownWindows() = 0;
  // The program's own application object.
  virtual Application& application() = 0;
  virtual LogStore& logStore() = 0;
  virtual LoginItems& loginItems() = 0;
  virtual UserNotifications& userNotifications() = 0;
  // Power assertions and power sources.
  virtual PowerManagement& power() = 0;
  virtual DistributedNotificationCenter& distributedNotifications() = 0;
  // Apple events to other applications.
  virtual AppleEvents& appleEvents() = 0;
  // Quick Look's thumbnails, file-system event sources and the file-progress
  // publications of the files the program shows.
  virtual QuickLook& quickLook() = 0;
  virtual FileEvents& fileEvents() = 0;
  virtual FileProgressCenter& fileProgressCenter() = 0;
  // The capture framework; none on a Mac without it (nothing is captured).
  virtual ScreenCapture* screenCapture() { return nullptr; }
  // The update framework loaded from the program's bundle; none when the
  // bundle does not carry it.
  virtual UpdateFramework* updateFramework() { return nullptr; }
  // Desktop pictures and the colour panel; none where there are none.
  virtual DesktopPictures* desktopPictures() { return nullptr; }
  virtual ColorPanel* colorPanel() { return nullptr; }

  // The installed platform (one while the program runs).
  static Platform& current();
  static bool isInstalled();
  static void install(Platform* platform);
};

// Installs a platform for the lifetime of the object.
class ScopedPlatform {
 public:
  explicit ScopedPlatform(Platform& p)
      : previous_(Platform::isInstalled() ? &Platform::current() : nullptr) {
    Platform::install(&p);
  }
  ~ScopedPlatform() { Platform::install(previous_); }
  ScopedPlatform(const ScopedPlatform&) = delete;
  ScopedPlatform& operator=(const ScopedPlatform&) = delete;

 private:
  Platform* previous_;
};

}  // namespace platform
