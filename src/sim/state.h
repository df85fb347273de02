#pragma once
// What the simulated Mac is made of: displays with their Spaces, installed
// and running apps with their windows, the program's own panels, the system
// Dock's settings and strips, and the records of what was shown and run. The
// services (services.h) read and change this state; the state dump reads it.

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/time.h"
#include "platform/application.h"
#include "platform/image.h"
#include "platform/own_windows.h"
#include "platform/permissions.h"
#include "platform/system_info.h"
#include "platform/workspace.h"

namespace sim {

class SimRunningApplication;

struct SpaceState {
  std::uint64_t id = 0;
  int type = 0;                      // 0 desktop, 4 full screen
  std::vector<std::uint64_t> tiles;  // tiled sub-Spaces of a full-screen Space
  std::optional<std::uint32_t> fullScreenWindow;
};

struct DisplayState {
  std::uint32_t id = 1;
  std::string uuid;
  base::Rect frame{0, 0, 1512, 982};  // global display coordinates
  double scale = 2;
  int refresh = 120;
  std::string wallpaper = "#335577";
  std::vector<SpaceState> spaces;
  std::uint64_t current = 0;
  // The Space a slide is heading to until it arrives: what the Mac counts
  // as in view when an app is activated meanwhile.
  std::optional<std::uint64_t> slidingTo;
};

struct WindowState {
  std::uint32_t number = 0;
  std::int32_t pid = 0;
  std::string title;
  base::Rect frame;  // global display coordinates
  int layer = 0;
  double alpha = 1;
  bool minimized = false;
  std::set<std::uint64_t> spaces;
  std::uint64_t elementId = 0;  // the window's Accessibility identity within its app
  std::set<std::uint64_t> spacesBeforeFullScreen;
  base::Rect frameBeforeFullScreen;
  std::optional<std::uint64_t> fullScreenSpace;
  // Moves each time the app draws new content into the window.
  std::uint64_t changeCount = 0;
  // What a picture of the window is drawn from (SimulatedMac::windowPicture).
  struct Look {
    std::string title;
    base::Size size;
    std::uint32_t colour = 0;
    std::uint64_t changeCount = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
    friend bool operator==(const Look&, const Look&) = default;
  };
  // The picture the window server last composited for the window, and what
  // it was drawn from.
  struct Composited {
    Look look;
    platform::ImageRef picture;
  };
  std::optional<Composited> composited;
};

struct AppState {
  std::string bundle;
  std::string name;
  std::string path;        // the bundle
  std::string executable;  // inside the bundle
  std::uint32_t icon = 0xFF808080;
  std::string iconSymbol;  // the icon's mark; empty: the name's initial
  platform::ActivationPolicy policy = platform::ActivationPolicy::regular;
  // Seconds an Accessibility answer takes; infinity: never answers.
  double answerDelay = 0;
  bool running = false;
  std::int32_t pid = 0;
  bool hidden = false;
  bool finishedLaunching = false;
  base::Date launchDate;
  std::shared_ptr<SimRunningApplication> object;
  std::uint64_t nextElementId = 1;
  // Windows an app opens when it launches (from the scenario), by title.
  std::vector<WindowState> windowsAtLaunch;
  bool reportsPid = true;  // false: the running-application object says pid 0
  // false: the running-application object has no bundle identifier, no
  // localized name or no bundle URL.
  bool reportsBundleIdentifier = true;
  bool reportsName = true;
  bool reportsBundleURL = true;
  std::string version;  // "CFBundleShortVersionString"; empty: none
};

struct OwnWindowEntry {
  platform::OwnWindow* window = nullptr;
  // The window's state as last recorded on the main thread (when it was
  // ordered or changed): the window server's readers on other threads use
  // this, never the program's window object.
  platform::OwnWindowState state;
  bool orderedIn = false;
  std::set<std::uint64_t> spaces;  // empty: every Space
};

struct DockState {
  std::vector<std::string> persistentApps;  // what the running Dock shows
  double tileSize = 48;                     // pixels
  bool autoHide = false;
  std::int32_t orientation = 2;
  std::int32_t pinning = 1;
  bool magnification = false;
  std::int32_t pid = 0;  // 0 while restarting
  int restarts = 0;
  // Display → the depth the Dock reserves there now, along the edge it sat
  // on when the strip last followed its settings (`stripSide`: an orientation).
  std::map<std::uint32_t, double> strips;
  std::int32_t stripSide = 2;
  std::map<std::string, std::string> badges;
  std::set<std::string> bouncing;
  // The display the Dock is on (its strip, its window, its tiles); 0 or a
  // display that went: the main display.
  std::uint32_t display = 0;
};

struct ChildRecord {
  std::vector<std::string> arguments;
  int exitStatus = 0;
  // The program it ran: its executable, or the command sudo ran for it.
  std::string program;
  base::Instant started;
  base::Instant exits;
  // Started while another child of the same program was still running.
  bool overlapped = false;
};

struct SystemState {
  platform::OperatingSystemVersion version{15, 4, 0};
  std::string model = "Mac15,3";
  bool accessibility = true;
  bool screenRecording = true;
  platform::AutomationConsent automation = platform::AutomationConsent::undecided;
  bool separateSpaces = true;  // false: one "Main" set of Spaces for every display
  platform::Appearance appearance = platform::Appearance::aqua;  // light or dark
  // The locale dates and times are written in: a fixed one, so that what a
  // desk shows does not follow the host's LANG.
  std::string locale = "en_US";
  // The user's time zone, fixed for the same reason (the host's TZ is not read).
  std::string timeZone = "UTC";
  // Names of the system's pictures (NSImage imageNamed:) the Mac lacks.
  std::set<std::string> missingImages;
};

// A widget on the desktop: a window of the widget process below the app
// windows, with its content's description (its name), the app that provides
// it (named in its Accessibility identifier), and how its context menu's
// removing item behaves: "works", "refused" (the press fails), "ignored"
// (the press is taken but the widget stays) or "noMenu" (no menu opens).
struct WidgetState {
  std::uint32_t number = 0;
  std::optional<std::string> name;  // none: the content has no description
  std::optional<std::string> app;
  base::Rect frame;  // global display coordinates
  std::uint32_t color = 0xFFF4F4F6;
  std::string removal = "works";
};

// An item of a system process's context menu.
struct SystemMenuItem {
  std::string title;  // empty: a separator
  bool enabled = true;
  std::string identifier;
};

// The one context menu of a system process open now (a widget's or the
// Finder desktop's), in its own window at the pop-up menu level.
struct SystemMenuState {
  std::uint64_t serial = 0;
  std::int32_t pid = 0;
  std::uint32_t window = 0;
  base::Rect frame;                     // global display coordinates
  std::optional<std::uint32_t> widget;  // the widget whose menu it is
  std::vector<SystemMenuItem> items;
};

inline constexpr double kNeverAnswers = std::numeric_limits<double>::infinity();

}  // namespace sim
