/*
 * Reads the desktop widgets from two sources and joins them by frame: the capture framework gives
 * the window numbers, Accessibility the names and app ids. list() filters the captured windows,
 * has the Accessibility walk done in a detached task and merges both through entry(). remove() and
 * editWidgets() work alike: find an element, ask it to show its context menu, poll until the menu
 * is there, then press one item or cancel the menu. Both need the Accessibility permission and the
 * other process running, and return false at the first step that fails.
 */
#include "tools/widget_windows.h"

#include <algorithm>

#include "base/continuation.h"
#include "base/scheduler.h"
#include "platform/platform.h"
#include "platform/screen_capture.h"
#include "platform/window_server.h"
#include "platform/workspace.h"
#include "system/ax_read.h"
#include "system/thumbnail_service.h"
#include "system/window_capture.h"

namespace strandle::desktop_widgets {

namespace {

namespace ax = platform::ax;
using platform::AXElement;

constexpr const char* kFinder = "com.apple.finder";
constexpr const char* kMenuRole = "AXMenu";
constexpr const char* kGroupRole = "AXGroup";
// With 20 tries and 50 ms after each failed one, remove() pauses for 1 s at most, not counting the
// searches themselves.
constexpr int kRemovalTries = 20;
constexpr base::Seconds kRemovalPause{0.05};
constexpr int kMenuTries = 30;
constexpr base::Seconds kMenuPause{0.03};
// These limits keep the show-menu request from holding the thread for long. Its result is not
// read: whether a menu opened is learnt by looking for it.
constexpr float kWidgetMenuTimeout = 0.2f;
constexpr float kDesktopMenuTimeout = 0.05f;

// Sleeps the calling thread (never the main thread).
void pause(base::Seconds d) {
  auto& s = base::Scheduler::current();
  s.blockCurrentUntil([] { return false; }, s.now() + d);
}

std::optional<std::int32_t> runningPid(const std::string& bundle) {
  for (const auto& app : platform::Platform::current().workspace().runningApplications())
    if (app && app->bundleIdentifier() == bundle) return app->processIdentifier();
  return std::nullopt;
}

// A frame needs both position and size; if either cannot be read there is none, and the callers
// skip the window.
std::optional<base::Rect> axFrame(const AXElement& window) {
  const auto position = axValueAttribute(ax::kPosition, window);
  if (!position) return std::nullopt;
  const auto size = axValueAttribute(ax::kSize, window);
  if (!size) return std::nullopt;
  const auto point = position->point();
  const auto extent = size->size();
  if (!point || !extent) return std::nullopt;
  return base::Rect(*point, *extent);
}

std::vector<AXElement> elements(const char* attribute, const AXElement& element) {
  return axElementsAttribute(attribute, element).value_or(std::vector<AXElement>{});
}

base::Task<std::vector<WidgetAXInfo>> readInfos() {
  co_return axWidgetInfos();
}

}  // namespace

base::Task<std::vector<WidgetEntry>> list() {
  if (!ThumbnailService::canCapture()) co_return std::vector<WidgetEntry>{};
  platform::ScreenCapture* capture = platform::Platform::current().screenCapture();
  if (!capture) co_return std::vector<WidgetEntry>{};
  const auto answer =
      co_await base::withContinuation<platform::CaptureAnswer<platform::ShareableContent>>(
          [capture](auto resume) { capture->getShareableContent(false, true, std::move(resume)); });
  if (!answer.value) co_return std::vector<WidgetEntry>{};
  std::vector<platform::ShareableWindow> kept;
  // Layers below 0 lie beneath ordinary windows, which are at 0. `kept` follows the order of the
  // window list, and the result follows `kept`.
  for (const auto& w : answer.value->windows)
    if (w.owningBundleIdentifier == kWidgetProcess && w.windowLayer < 0 && w.frame.width() > 1)
      kept.push_back(w);
  // Accessibility asks another process: off the main thread.
  const auto infosTask = base::detached(base::QoS::userInitiated, readInfos());
  // Without infos, as when Accessibility is not permitted, every kept window still gets an entry,
  // named by its title or "Widget".
  const std::vector<WidgetAXInfo> infos = co_await infosTask.value();
  std::vector<WidgetEntry> out;
  out.reserve(kept.size());
  for (const auto& w : kept) out.push_back(entry(w.windowID, w.frame, w.title, infos));
  co_return out;
}

base::Task<std::optional<ui::Bitmap>> captureImage(WidgetEntry widget) {
  platform::ScreenCapture* capture = platform::Platform::current().screenCapture();
  if (!capture) co_return std::nullopt;
  platform::ShareableWindow window;
  window.windowID = widget.windowID;
  window.frame = widget.frame;
  window.isOnScreen = true;
  const auto captured = co_await captureWindowPicture(capture, window);
  if (!captured) co_return std::nullopt;
  ui::Bitmap picture = ui::Bitmap::fromImage(captured->image, captured->pointPixelScale);
  // An image that gives no bitmap counts as a failed capture, which lets refreshOnce() fall back
  // on the last picture.
  if (!picture) co_return std::nullopt;
  co_return picture;
}

std::vector<WidgetAXInfo> axWidgetInfos() {
  auto& mac = platform::Platform::current();
  if (!mac.accessibility().isProcessTrusted()) return {};
  const auto pid = runningPid(kWidgetProcess);
  if (!pid) return {};
  const AXElement app = mac.accessibility().createApplication(*pid);
  std::vector<WidgetAXInfo> out;
  for (const AXElement& window : elements(ax::kWindows, app))
    if (auto info = axInfo(window)) out.push_back(std::move(*info));
  return out;
}

std::optional<WidgetAXInfo> axInfo(const AXElement& window) {
  const auto frame = axFrame(window);
  // entry() matches an info by its frame, so without one the info is of no use. Without a content
  // element the frame is still enough, and the name falls back to "Widget".
  if (!frame) return std::nullopt;
  const auto content = contentElement(window);
  if (!content) return WidgetAXInfo{*frame, "Widget", std::nullopt};
  const auto description = axStringAttribute(ax::kDescription, *content);
  const auto identifier = axStringAttribute(ax::kIdentifier, *content);
  return WidgetAXInfo{*frame, description.value_or("Widget"),
                      identifier ? appID(*identifier) : std::nullopt};
}

std::optional<AXElement> contentElement(const AXElement& window) {
  for (const AXElement& child : elements(ax::kChildren, window)) {
    // With children A (none of its own) and B (holding c1 and c2) the result is c1.
    const auto children = axElementsAttribute(ax::kChildren, child);
    if (children && !children->empty()) return children->front();
  }
  return std::nullopt;
}

WidgetEntry entry(std::uint32_t windowID, base::Rect frame, const std::optional<std::string>& title,
                  const std::vector<WidgetAXInfo>& infos) {
  for (const WidgetAXInfo& info : infos)
    if (sameWindow(info.frame, frame)) return {windowID, frame, info.name, info.appID};
  return {windowID, frame, title.value_or("Widget"), std::nullopt};
}

bool remove(const DesktopWidget& widget) {
  auto& mac = platform::Platform::current();
  auto& access = mac.accessibility();
  if (!access.isProcessTrusted()) return false;
  const auto pid = runningPid(kWidgetProcess);
  if (!pid) return false;
  const AXElement app = access.createApplication(*pid);
  std::optional<AXElement> target;
  // Found by frame, since the elements carry no window number here: a widget moved since it was
  // listed has no match, and the removal fails.
  for (const AXElement& window : elements(ax::kWindows, app)) {
    const auto frame = axFrame(window);
    if (frame && sameWindow(*frame, widget.frame)) {
      target = window;
      break;
    }
  }
  if (!target) return false;
  const auto content = contentElement(*target);
  if (!content) return false;
  access.setMessagingTimeout(*content, kWidgetMenuTimeout);
  access.performAction(*content, ax::kShowMenu);
  std::optional<AXElement> menu;
  // The menu may appear a while after the request, so it is searched for afresh on each try, from
  // the application element down.
  for (int attempt = 0; attempt < kRemovalTries; ++attempt) {
    menu = findMenu(app, 0);
    if (menu) break;
    pause(kRemovalPause);
  }
  if (!menu) return false;
  std::vector<AXElement> items = elements(ax::kChildren, *menu);
  // One description per item, also for items whose title cannot be read: `chosen` is an index that
  // must fit both lists.
  std::vector<MenuItem> described;
  described.reserve(items.size());
  for (const AXElement& item : items) {
    MenuItem m;
    m.title = axStringAttribute(ax::kTitle, item);
    m.enabled = axBoolAttribute(ax::kEnabled, item);
    described.push_back(std::move(m));
  }
  const auto chosen = removalItem(described);
  if (!chosen) {
    // The menu is open by now; without the cancel it would stay on screen.
    access.performAction(*menu, ax::kCancel);
    return false;
  }
  // Success means that the press was taken, not that the widget is gone; the controller checks
  // later lists for that.
  return access.performAction(items[*chosen], ax::kPress) == platform::AXError::success;
}

bool editWidgets() {
  auto& mac = platform::Platform::current();
  auto& access = mac.accessibility();
  if (!access.isProcessTrusted()) return false;
  const auto pid = runningPid(kFinder);
  if (!pid) return false;
  const AXElement app = access.createApplication(*pid);
  std::optional<AXElement> desktop;
  // Looks two levels below the application for the first element of the group role. The inner
  // break leaves one loop, so the outer one tests `desktop` again.
  for (const AXElement& child : elements(ax::kChildren, app)) {
    for (const AXElement& inner : elements(ax::kChildren, child)) {
      if (axStringAttribute(ax::kRole, inner) == kGroupRole) {
        desktop = inner;
        break;
      }
    }
    if (desktop) break;
  }
  if (!desktop) return false;
  access.setMessagingTimeout(*desktop, kDesktopMenuTimeout);
  access.performAction(*desktop, ax::kShowMenu);
  const auto menu = popUpMenu(*pid);
  if (!menu) return false;
  for (const AXElement& item : elements(ax::kChildren, *menu))
    if (axStringAttribute(ax::kIdentifier, item) == kEditWidgetsItem)
      return access.performAction(item, ax::kPress) == platform::AXError::success;
  access.performAction(*menu, ax::kCancel);
  return false;
}

// The role is tested before the depth, so from depth 0 the elements at depth 4 are still tested
// but their children are not read. The search goes depth first: a menu deep in the first child
// comes before one in the second.
std::optional<AXElement> findMenu(const AXElement& element, int depth) {
  if (axStringAttribute(ax::kRole, element) == kMenuRole) return element;
  if (depth > 3) return std::nullopt;
  for (const AXElement& child : elements(ax::kChildren, element))
    if (auto found = findMenu(child, depth + 1)) return found;
  return std::nullopt;
}

std::optional<AXElement> popUpMenu(std::int32_t pid) {
  auto& mac = platform::Platform::current();
  const int level = mac.windowServer().windowLevelForKey(platform::windowlevelkey::kPopUpMenu);
  const AXElement systemWide = mac.accessibility().createSystemWide();
  namespace key = platform::windowkey;
  // One try: the menu under the first corner of the process's window at the
  // pop-up menu level.
  const auto look = [&]() -> std::optional<AXElement> {
    const auto list =
        mac.windowServer().copyWindowInfo(platform::windowlist::kOptionOnScreenOnly, 0);
    if (!list) return std::nullopt;
    const platform::PlistValue* found = nullptr;
    for (const auto& entry : *list) {
      const auto* owner = entry.find(key::kOwnerPID);
      const auto* layer = entry.find(key::kLayer);
      if (owner && owner->integer() && static_cast<std::int32_t>(*owner->integer()) == pid &&
          layer && layer->integer() && *layer->integer() == level) {
        found = &entry;
        break;
      }
    }
    if (!found) return std::nullopt;
    const auto* boundsValue = found->find(key::kBounds);
    const auto bounds = boundsValue ? platform::rectFromDictionary(*boundsValue) : std::nullopt;
    if (!bounds) return std::nullopt;
    // Asks what lies a little inside the window's corner: for a window at (100, 200) the point
    // (120, 212). An item hit there has the menu as its parent, and any other parent role counts
    // as a failed try.
    const auto hit = mac.accessibility().copyElementAtPosition(
        systemWide, static_cast<float>(bounds->minX() + 20),
        static_cast<float>(bounds->minY() + 12));
    if (!hit.ok()) return std::nullopt;
    const auto parent = axElementAttribute(ax::kParent, hit.value);
    if (parent && axStringAttribute(ax::kRole, *parent) == kMenuRole) return parent;
    return std::nullopt;
  };
  // Every failed try, the last one too, is followed by a pause: 30 tries take 0.9 s.
  for (int attempt = 0; attempt < kMenuTries; ++attempt) {
    if (auto menu = look()) return menu;
    pause(kMenuPause);
  }
  return std::nullopt;
}

}  // namespace strandle::desktop_widgets
