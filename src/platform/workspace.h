#pragma once
// The workspace (NSWorkspace) and the running applications
// (NSRunningApplication): every app the user runs, with its bundle
// identifier, name, bundle and executable locations, process id, icon,
// activation policy, launch date and state; the frontmost app; finding an
// installed app by bundle identifier and launching it; and the
// notifications the workspace posts on the main thread when an app launches,
// terminates, hides, unhides or is activated, or the active Space changes.
// A running application object stays valid after its app terminated; it then
// reports itself terminated.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/observable.h"
#include "base/time.h"
#include "platform/image.h"
#include "platform/menus.h"

namespace platform {

enum class ActivationPolicy { regular, accessory, prohibited };

// An icon, as far as the program looks at it: a colour standing in for the
// artwork (0xAARRGGBB), where it came from, and the artwork itself when the
// system has it (a square picture; absent: draw a plain tile in the colour).
struct Icon {
  std::uint32_t argb = 0xFF808080;
  std::string source;  // a bundle path, a file path or a content type
  ImageRef image = nullptr;
  // The same artwork in the other sizes it ships in (an app's icon: 16 to
  // 1024 pixels), for drawing it large or small; empty: `image` alone.
  std::vector<ImageRef> representations = {};
  friend bool operator==(const Icon&, const Icon&) = default;
};

// The names of the system's pictures of the Trash, empty and full
// (NSImageNameTrashEmpty, NSImageNameTrashFull).
inline constexpr const char* kImageNameTrashEmpty = "NSTrashEmpty";
inline constexpr const char* kImageNameTrashFull = "NSTrashFull";

class RunningApplication {
 public:
  virtual ~RunningApplication() = default;
  virtual std::optional<std::string> bundleIdentifier() const = 0;
  virtual std::optional<std::string> localizedName() const = 0;
  // file paths (the URLs' paths); absent when unknown.
  virtual std::optional<std::string> bundleURL() const = 0;
  virtual std::optional<std::string> executableURL() const = 0;
  // May be 0 or below for an app that does run (see the process lookup).
  virtual std::int32_t processIdentifier() const = 0;
  virtual std::optional<Icon> icon() const = 0;
  virtual ActivationPolicy activationPolicy() const = 0;
  virtual std::optional<base::Date> launchDate() const = 0;
  virtual bool isFinishedLaunching() const = 0;
  virtual bool isTerminated() const = 0;
  virtual bool isHidden() const = 0;
  virtual bool isActive() const = 0;

  // Each returns whether the request was sent.
  virtual bool hide() = 0;
  virtual bool unhide() = 0;
  virtual bool activate(bool allWindows = false) = 0;
  virtual bool terminate() = 0;
  virtual bool forceTerminate() = 0;
};

using RunningApplicationRef = std::shared_ptr<RunningApplication>;

// Workspace notification names.
namespace wsnote {
inline constexpr const char* kDidLaunchApplication = "NSWorkspaceDidLaunchApplicationNotification";
inline constexpr const char* kDidTerminateApplication =
    "NSWorkspaceDidTerminateApplicationNotification";
inline constexpr const char* kDidHideApplication = "NSWorkspaceDidHideApplicationNotification";
inline constexpr const char* kDidUnhideApplication = "NSWorkspaceDidUnhideApplicationNotification";
inline constexpr const char* kDidActivateApplication =
    "NSWorkspaceDidActivateApplicationNotification";
inline constexpr const char* kDidDeactivateApplication =
    "NSWorkspaceDidDeactivateApplicationNotification";
inline constexpr const char* kActiveSpaceDidChange = "NSWorkspaceActiveSpaceDidChangeNotification";
}  // namespace wsnote

struct WorkspaceNotification {
  std::string name;
  RunningApplicationRef application;  // NSWorkspaceApplicationKey; null when none
};

struct OpenConfiguration {
  bool activates = true;
  bool hides = false;
  std::vector<std::string> arguments;
};

// The completion of a launch: the app, or an error text.
using OpenCompletion =
    std::function<void(RunningApplicationRef application, std::optional<std::string> error)>;

class Workspace {
 public:
  virtual ~Workspace() = default;

  virtual std::vector<RunningApplicationRef> runningApplications() = 0;
  virtual RunningApplicationRef frontmostApplication() = 0;
  virtual RunningApplicationRef runningApplication(std::int32_t pid) = 0;
  // Told (on the main thread) whenever the running-applications list changed.
  virtual base::Signal<>& runningApplicationsChanged() = 0;
  // The workspace's notification centre, on the main thread.
  virtual base::Signal<const WorkspaceNotification&>& notifications() = 0;

  // The path of the installed app with this bundle identifier.
  virtual std::optional<std::string> urlForApplication(const std::string& bundleIdentifier) = 0;
  // The app that opens a URL or file path, and all apps that can.
  virtual std::optional<std::string> urlForApplicationToOpen(const std::string& url) = 0;
  virtual std::vector<std::string> urlsForApplicationsToOpen(const std::string& url) = 0;
  // Launches (or activates) the app at `appPath`; the completion runs on the
  // main thread once it finished launching, or with an error.
  virtual void openApplication(const std::string& appPath, const OpenConfiguration& configuration,
                               OpenCompletion completion) = 0;
  virtual void openURLs(const std::vector<std::string>& urls, const std::string& appPath,
                        const OpenConfiguration& configuration, OpenCompletion completion) = 0;
  virtual bool openURL(const std::string& url) = 0;
  virtual void activateFileViewerSelecting(const std::vector<std::string>& paths) = 0;
  virtual Icon iconForFile(const std::string& path) = 0;
  // NSImage imageNamed: the system's picture of that name (kImageNameTrashEmpty...),
  // its artwork always present; none when the system has no picture of
  // that name.
  virtual std::optional<Icon> imageNamed(const std::string& name) = 0;
  // iconForContentType: the icon of a kind of file ("public.data",
  // "com.apple.xcode.project"), whether or not any such file exists.
  virtual Icon iconForContentType(const std::string& type) = 0;
  // UTType(filenameExtension:conformingTo: public.data): the content type a
  // file name extension stands for (a dynamic "dyn." type for one the system
  // does not know); none for an empty extension.
  virtual std::optional<std::string> contentTypeForExtension(const std::string& extension) = 0;

  // unmountAndEjectDevice: the error text when the volume could not be ejected.
  virtual std::optional<std::string> unmountAndEjectDevice(const std::string& path) {
    return "The volume \"" + path + "\" could not be ejected.";
  }
  // recycleURLs:completionHandler: moves the items to the Trash in the
  // background; the completion (main thread) gets the error text, if any.
  virtual void recycle(const std::vector<std::string>& paths,
                       std::function<void(std::optional<std::string> error)> completion) = 0;
  // fileLabels: the Finder label names in the user's language, by colour
  // number (0 none, 1 gray ... 7 orange).
  virtual std::vector<std::string> fileLabels() = 0;
  // NSPerformService: runs the service `name` with the pasteboard `pasteboardName`.
  virtual bool performService(const std::string& name, const std::string& pasteboardName) = 0;
  // The share picker's standard menu item for these files: its title and the
  // submenu of sharing services come from the system.
  virtual MenuItem standardShareMenuItem(const std::vector<std::string>& paths) = 0;
  // The shared Quick Look panel showing one file at a window level; false
  // when the system has no panel.
  virtual bool showQuickLook(const std::string& path, int windowLevel) = 0;
};

}  // namespace platform
