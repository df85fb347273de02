// Accessibility: each running app's element tree (the application, its
// windows, their close buttons), answered as fast as the app answers, or not
// at all after the messaging time-out.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/scheduler.h"
#include "sim/mac.h"
#include "sim/services.h"

namespace sim {

using platform::AXElement;
using platform::AXError;
using platform::AXResult;
using platform::AXValue;
namespace ax = platform::ax;

namespace {

// The low four bits of a token say what the element is, the bits above them which window it
// belongs to. Token 0x52 is kind 2, a window, with element id 5; 0x53 is that window's close
// button.
constexpr std::uint64_t kKindMask = 0xF;

// What the simulated system keeps with a reference: the time-out set on it.
struct SimAXReference : platform::AXReference {
  float messagingTimeout = 0;  // 0: none of its own
};

}  // namespace

// Gives the copy a fresh reference, whose time-out starts at 0, so a time-out set on an element
// obtained earlier does not carry over to this one.
AXElement SimAccessibility::handOut(AXElement element) {
  element.reference = std::make_shared<SimAXReference>();
  return element;
}

// Goes down into arrays, nested ones too, so each element in a list of windows gets a reference of
// its own. Values of other types pass through unchanged.
AXValue SimAccessibility::handOut(AXValue value) {
  if (const auto* element = std::get_if<AXElement>(&value.storage())) return handOut(*element);
  if (const auto* list = value.array()) {
    std::vector<AXValue> out;
    out.reserve(list->size());
    for (const AXValue& v : *list) out.push_back(handOut(v));
    return AXValue(std::move(out));
  }
  return value;
}

bool SimAccessibility::isProcessTrusted() {
  return mac_.system_.accessibility;
}

bool SimAccessibility::isProcessTrustedWithPrompt(bool prompt) {
  // A prompt is only counted, and only while the permission is missing; it does not grant
  // anything, so the answer is the same with or without it.
  if (prompt && !mac_.system_.accessibility) ++mac_.permissions_->prompts;
  return mac_.system_.accessibility;
}

AXElement SimAccessibility::createApplication(std::int32_t pid) {
  // The process is not looked up here. A pid that no app has yields an element whose later calls
  // fail with `invalidUIElement` in `waitForAnswer`.
  return handOut({pid, kApplicationToken});
}

AXElement SimAccessibility::createSystemWide() {
  // Pid 0 with token 0 stands for the whole system, which is what `setMessagingTimeout` tests for.
  return handOut({0, 0});
}

AXError SimAccessibility::setMessagingTimeout(const AXElement& element, float seconds) {
  // The finite check also refuses NaN, which would pass the comparison with 0.
  if (seconds < 0 || !std::isfinite(seconds)) return AXError::illegalArgument;
  if (element.pid == 0 && element.token == 0) {
    // On the system-wide element the time-out becomes the default for all references without their
    // own; 0 brings back 6 seconds.
    systemTimeout_ = seconds == 0 ? 6.0f : seconds;
    return AXError::success;
  }
  // The time-out belongs to the reference: another one to the same element
  // keeps its own.
  auto* reference = dynamic_cast<SimAXReference*>(element.reference.get());
  // An element put together by hand, without `handOut`, has no reference to keep the time-out on.
  if (!reference) return AXError::illegalArgument;
  reference->messagingTimeout = seconds;
  return AXError::success;
}

AXResult<std::int32_t> SimAccessibility::pid(const AXElement& element) {
  // Answered from the element alone, without permission or a wait, even if the process has quit.
  // The system-wide element has no process and fails.
  if (element.pid <= 0) return {AXError::invalidUIElement, 0};
  return {AXError::success, element.pid};
}

// Stands in front of attribute reads, writes and actions, and returns the error they pass on. The
// permission is checked first, then the process, and only then is time spent. With a time-out of
// 0.5 s, an answer delay of 0.3 s waits 0.3 s and succeeds, while a delay of 2 s waits 0.5 s and
// gives `cannotComplete`.
AXError SimAccessibility::waitForAnswer(const AXElement& element) {
  if (!mac_.system_.accessibility) return AXError::apiDisabled;
  const AppState* app = mac_.appByPid(element.pid);
  if (!app) return AXError::invalidUIElement;
  const double delay = app->answerDelay;
  if (delay <= 0) return AXError::success;
  const auto* reference = dynamic_cast<const SimAXReference*>(element.reference.get());
  // A time-out above 0 on the reference wins over the system's, whether it is shorter or longer.
  const double timeout =
      reference && reference->messagingTimeout > 0 ? reference->messagingTimeout : systemTimeout_;
  auto& scheduler = base::Scheduler::current();
  const double wait = std::min(delay, timeout);
  // Other logical threads go on while this one waits for the app.
  scheduler.blockCurrentUntil([] { return false; }, scheduler.now() + base::Seconds(wait));
  // A delay exactly as long as the time-out still counts as answered.
  if (delay > timeout) return AXError::cannotComplete;
  // The app may have quit meanwhile.
  return mac_.appByPid(element.pid) ? AXError::success : AXError::invalidUIElement;
}

// Finds the window of a window element or of its close button; callers that accept only the window
// check the kind again. Pid and element id must both match. The pointer leads into `windows_`, so
// it must not be used once that window is removed.
WindowState* SimAccessibility::windowOfElement(const AXElement& element) {
  const std::uint64_t kind = element.token & kKindMask;
  if (kind != 2 && kind != 3) return nullptr;
  const std::uint64_t id = element.token >> 4;
  for (auto& [number, w] : mac_.windows_)
    if (w.pid == element.pid && w.elementId == id) return &w;
  return nullptr;
}

// The public read: `attributeValue` puts elements together from pid and token alone, and this step
// gives them their references before they leave.
AXResult<AXValue> SimAccessibility::copyAttributeValue(const AXElement& element,
                                                       const std::string& attribute) {
  AXResult<AXValue> result = attributeValue(element, attribute);
  result.value = handOut(std::move(result.value));
  return result;
}

AXResult<AXValue> SimAccessibility::attributeValue(const AXElement& element,
                                                   const std::string& attribute) {
  // The system-wide element belongs to no app, so it is answered without the wait, and the
  // permission has to be checked here.
  if (element.pid == 0) {
    if (!mac_.system_.accessibility) return {AXError::apiDisabled, {}};
    if (attribute == ax::kRole) return {AXError::success, AXValue("AXSystemWide")};
    if (attribute == "AXFocusedApplication") {
      if (!mac_.frontPid_) return {AXError::noValue, {}};
      return {AXError::success, AXValue(createApplication(mac_.frontPid_))};
    }
    return {AXError::attributeUnsupported, {}};
  }
  if (const AXError e = waitForAnswer(element); e != AXError::success) return {e, {}};
  // The Dock and the widgets get the first say, before the token is read as an application or
  // window. An empty optional from both means the element is an ordinary one.
  if (auto dock = mac_.dockAttribute(element, attribute)) return *dock;
  if (auto widgets = mac_.widgetAttribute(element, attribute)) return *widgets;
  // Looked up only after the wait, during which the app list may have changed; `waitForAnswer` has
  // just found this process.
  AppState* app = mac_.appByPid(element.pid);
  if (element.token == kApplicationToken) {
    std::vector<AXElement> windows;
    std::optional<AXElement> focused;
    // `zOrder_` runs from front to back, so the windows are listed front first.
    for (auto number : mac_.zOrder_) {
      const auto& w = mac_.windows_.at(number);
      if (w.pid != element.pid) continue;
      // An app lists the windows of the Spaces shown now, and its minimised ones.
      if (!w.minimized && !app->hidden && !mac_.isOnScreen(w)) continue;
      windows.push_back({w.pid, windowToken(w.elementId)});
      // The frontmost listed window that is not minimised becomes the focused one. With a
      // minimised window in front of two open ones, it is the first of the open ones; if all are
      // minimised there is none.
      if (!focused && !w.minimized) focused = windows.back();
    }
    if (attribute == ax::kRole) return {AXError::success, AXValue(ax::kApplicationRole)};
    if (attribute == ax::kTitle) return {AXError::success, AXValue(app->name)};
    if (attribute == ax::kWindows) return {AXError::success, AXValue::elements(windows)};
    if (attribute == ax::kChildren) {
      // The Finder's desktop follows its windows.
      for (const AXElement& e : mac_.finderDesktopElements())
        if (e.pid == element.pid) windows.push_back(e);
      return {AXError::success, AXValue::elements(windows)};
    }
    // Focused and main window are the same here, and an app without a candidate answers `noValue`,
    // not an error about the element.
    if (attribute == ax::kFocusedWindow || attribute == ax::kMainWindow) {
      if (!focused) return {AXError::noValue, {}};
      return {AXError::success, AXValue(*focused)};
    }
    if (attribute == ax::kHidden) return {AXError::success, AXValue(app->hidden)};
    if (attribute == ax::kFrontmost) return {AXError::success, AXValue(app->pid == mac_.frontPid_)};
    return {AXError::attributeUnsupported, {}};
  }
  WindowState* w = windowOfElement(element);
  // An element outlives what it names: once its window is closed, a token kept by the caller ends
  // here.
  if (!w) return {AXError::invalidUIElement, {}};
  // From here a close button is answered and returns, so that the attributes below concern windows
  // only.
  if ((element.token & kKindMask) == 3) {
    if (attribute == ax::kRole) return {AXError::success, AXValue(ax::kButtonRole)};
    if (attribute == ax::kSubrole) return {AXError::success, AXValue(ax::kCloseButtonSubrole)};
    if (attribute == ax::kParent)
      return {AXError::success, AXValue(AXElement{w->pid, windowToken(w->elementId)})};
    if (attribute == ax::kEnabled) return {AXError::success, AXValue(true)};
    return {AXError::attributeUnsupported, {}};
  }
  if (attribute == ax::kRole) return {AXError::success, AXValue(ax::kWindowRole)};
  if (attribute == ax::kSubrole) {
    return {AXError::success,
            AXValue(w->layer == 0 ? ax::kStandardWindowSubrole : ax::kFloatingWindowSubrole)};
  }
  if (attribute == ax::kTitle) return {AXError::success, AXValue(w->title)};
  if (attribute == ax::kMinimized) return {AXError::success, AXValue(w->minimized)};
  if (attribute == ax::kPosition) return {AXError::success, AXValue(w->frame.origin)};
  if (attribute == ax::kSize) return {AXError::success, AXValue(w->frame.size)};
  if (attribute == ax::kFrame) return {AXError::success, AXValue(w->frame)};
  if (attribute == ax::kFullScreen)
    return {AXError::success, AXValue(w->fullScreenSpace.has_value())};
  if (attribute == ax::kCloseButton)
    return {AXError::success, AXValue(AXElement{w->pid, closeButtonToken(w->elementId)})};
  if (attribute == ax::kParent) return {AXError::success, AXValue(createApplication(w->pid))};
  if (attribute == ax::kChildren)
    return {AXError::success, AXValue::elements({{w->pid, closeButtonToken(w->elementId)}})};
  // A window is main and focused alike when it is the first of its app's windows in stacking order
  // that is not minimised. The app itself need not be frontmost.
  if (attribute == ax::kMain || attribute == ax::kFocused) {
    bool front = false;
    for (auto n : mac_.zOrder_) {
      const auto& other = mac_.windows_.at(n);
      if (other.pid == w->pid && !other.minimized) {
        front = other.number == w->number;
        break;
      }
    }
    return {AXError::success, AXValue(front)};
  }
  return {AXError::attributeUnsupported, {}};
}

AXResult<std::vector<std::string>> SimAccessibility::copyAttributeNames(const AXElement& element) {
  if (const AXError e = waitForAnswer(element); e != AXError::success) return {e, {}};
  if (element.token == kApplicationToken)
    return {AXError::success,
            {ax::kRole, ax::kTitle, ax::kWindows, ax::kChildren, ax::kFocusedWindow,
             ax::kMainWindow, ax::kHidden, ax::kFrontmost}};
  if (!windowOfElement(element)) return {AXError::invalidUIElement, {}};
  return {AXError::success,
          {ax::kRole, ax::kSubrole, ax::kTitle, ax::kMinimized, ax::kPosition, ax::kSize,
           ax::kFullScreen, ax::kCloseButton, ax::kMain, ax::kFocused, ax::kParent}};
}

AXResult<bool> SimAccessibility::isAttributeSettable(const AXElement& element,
                                                     const std::string& attribute) {
  if (const AXError e = waitForAnswer(element); e != AXError::success) return {e, false};
  if (!windowOfElement(element)) return {AXError::success, false};
  return {AXError::success, attribute == ax::kPosition || attribute == ax::kSize ||
                                attribute == ax::kMinimized || attribute == ax::kMain ||
                                attribute == ax::kFullScreen};
}

// Waits for the app like a read does, then changes the simulated Mac through `mac_`. Where a value
// of a certain type is needed, the type is checked before anything is changed, and a wrong one
// gives `illegalArgument`.
AXError SimAccessibility::setAttributeValue(const AXElement& element, const std::string& attribute,
                                            const AXValue& value) {
  if (const AXError e = waitForAnswer(element); e != AXError::success) return e;
  if (element.token == kApplicationToken) {
    AppState* app = mac_.appByPid(element.pid);
    if (attribute == ax::kHidden) {
      if (auto b = value.boolean()) {
        mac_.setHidden(app->bundle, *b);
        return AXError::success;
      }
      return AXError::illegalArgument;
    }
    if (attribute == ax::kFrontmost) {
      // Only true does something. False, or a value that is no boolean, is accepted without
      // effect, as an app is not sent back this way.
      if (value.boolean().value_or(false)) mac_.activate(app->bundle);
      return AXError::success;
    }
    return AXError::attributeUnsupported;
  }
  WindowState* w = windowOfElement(element);
  // `windowOfElement` also accepts a close button, which has no attributes to set, so the kind is
  // checked as well.
  if (!w || (element.token & kKindMask) != 2) return AXError::invalidUIElement;
  const std::uint32_t number = w->number;
  if (attribute == ax::kPosition) {
    auto p = value.point();
    if (!p) return AXError::illegalArgument;
    // Position and size are set separately, each keeping the other half of the frame: a 300 × 200
    // window at (10, 20) moved to (50, 20) is still 300 × 200.
    mac_.moveWindow(number, base::Rect(*p, w->frame.size), std::nullopt);
    return AXError::success;
  }
  if (attribute == ax::kSize) {
    auto s = value.size();
    if (!s) return AXError::illegalArgument;
    mac_.moveWindow(number, base::Rect(w->frame.origin, *s), std::nullopt);
    return AXError::success;
  }
  if (attribute == ax::kMinimized) {
    auto b = value.boolean();
    if (!b) return AXError::illegalArgument;
    mac_.setMinimized(number, *b);
    return AXError::success;
  }
  if (attribute == ax::kMain) {
    if (value.boolean().value_or(false)) {
      // Taking the number out before putting it in front keeps it in the list just once: 7, 4, 9
      // becomes 9, 7, 4 when 9 is made main. The list holds all apps' windows, so this one passes
      // those of other apps too.
      auto& z = mac_.zOrder_;
      z.erase(std::remove(z.begin(), z.end(), number), z.end());
      z.insert(z.begin(), number);
    }
    return AXError::success;
  }
  if (attribute == ax::kFullScreen) {
    auto b = value.boolean();
    if (!b) return AXError::illegalArgument;
    mac_.setFullScreen(number, *b);
    return AXError::success;
  }
  return AXError::attributeUnsupported;
}

AXError SimAccessibility::performAction(const AXElement& element, const std::string& action) {
  if (const AXError e = waitForAnswer(element); e != AXError::success) return e;
  // Widgets are asked before the window lookup, because their elements need not belong to a window
  // in `windows_`.
  if (auto widgets = mac_.widgetAction(element, action)) return *widgets;
  WindowState* w = windowOfElement(element);
  if (!w) return AXError::actionUnsupported;
  const std::uint32_t number = w->number;
  // Pressing is the one action of a close button. The number was copied beforehand, and `w` is not
  // touched after the window is closed.
  if ((element.token & kKindMask) == 3) {
    if (action != ax::kPress) return AXError::actionUnsupported;
    mac_.closeWindow(number);
    return AXError::success;
  }
  // Raising does more than setting main: it also brings a minimised window back and, if the app is
  // frontmost, reports the change of focus. It does not activate the app.
  if (action == ax::kRaise) {
    auto& z = mac_.zOrder_;
    z.erase(std::remove(z.begin(), z.end(), number), z.end());
    z.insert(z.begin(), number);
    if (w->minimized) mac_.setMinimized(number, false);
    // Told last, so that the stacking order and the minimised state are already final when
    // observers are notified.
    if (w->pid == mac_.frontPid_) mac_.notifyFocusChanged(w->pid);
    return AXError::success;
  }
  return AXError::actionUnsupported;
}

AXResult<AXElement> SimAccessibility::copyElementAtPosition(const AXElement& element, float x,
                                                            float y) {
  // Checked up front because a point with nothing under it never reaches `waitForAnswer`.
  if (!mac_.system_.accessibility) return {AXError::apiDisabled, {}};
  const base::Point p{x, y};
  // An open context menu lies over every window.
  if (auto item = mac_.menuItemAt(p); item && (element.pid == 0 || element.pid == item->pid)) {
    // The app that owns the item is the one that has to answer, even when the system-wide element
    // was asked.
    if (const AXError e = waitForAnswer(*item); e != AXError::success) return {e, {}};
    return {AXError::success, handOut(*item)};
  }
  // Goes from front to back, so the first hit is the topmost window. The system-wide element
  // accepts any app; an application element passes over other apps' windows and can find its own
  // beneath them.
  for (auto number : mac_.zOrder_) {
    const auto& w = mac_.windows_.at(number);
    if (!mac_.isOnScreen(w) || !w.frame.contains(p)) continue;
    if (element.pid != 0 && element.pid != w.pid) continue;
    // The reference is new, so the wait below goes by the system's time-out and not by one set on
    // `element`.
    const AXElement found = handOut({w.pid, windowToken(w.elementId)});
    if (const AXError e = waitForAnswer(found); e != AXError::success) return {e, {}};
    return {AXError::success, found};
  }
  return {AXError::noValue, {}};
}

AXResult<std::shared_ptr<platform::AXObserver>> SimAccessibility::createObserver(
    std::int32_t pid, platform::AXObserver::Callback callback) {
  if (!mac_.system_.accessibility) return {AXError::apiDisabled, nullptr};
  if (pid <= 0 || !callback) return {AXError::illegalArgument, nullptr};
  auto observer = std::make_shared<SimAXObserver>(mac_, pid, std::move(callback));
  // The list does not keep the observer alive: it lives as long as the caller holds the returned
  // pointer.
  observers_.push_back(observer);
  return {AXError::success, observer};
}

// Clears out observers that are gone, then offers the notification to the remaining ones for this
// pid. `deliver` posts the callback instead of calling it, so no callback can alter the list
// during the loop.
void SimAccessibility::notify(std::int32_t pid, const AXElement& element, const std::string& name) {
  observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                  [](const auto& o) { return o.expired(); }),
                   observers_.end());
  for (const auto& weak : observers_)
    if (auto o = weak.lock(); o && o->pid() == pid) o->deliver(element, name);
}

// Turns a window element into its window number without waiting for the app. A close button is
// refused although it belongs to a window, and a null `number` just asks whether there is one.
AXError SimAccessibility::windowOf(const AXElement& element, std::uint32_t* number) {
  WindowState* w = windowOfElement(element);
  if (!w || (element.token & kKindMask) != 2) return AXError::failure;
  if (number) *number = w->number;
  return AXError::success;
}

std::optional<AXElement> SimAccessibility::createWithRemoteToken(const platform::PlistData& token) {
  // Each try costs the app a moment.
  auto& scheduler = base::Scheduler::current();
  // The condition is constantly false, so the wait runs to its deadline; it comes before the
  // checks, so a malformed token costs as much as a good one.
  scheduler.blockCurrentUntil([] { return false; }, scheduler.now() + base::Seconds(0.0005));
  if (token.size() != 20) return std::nullopt;
  std::int32_t pid = 0;
  std::uint32_t code = 0;
  std::uint64_t counter = 0;
  // The 20 bytes hold the pid at 0, the code at 8 and the element id at 12; bytes 4 to 7 are not
  // read. They are copied out because a plain byte buffer need not be aligned for the 64-bit id.
  std::memcpy(&pid, token.data(), 4);
  std::memcpy(&code, token.data() + 8, 4);
  std::memcpy(&counter, token.data() + 12, 8);
  if (code != 0x636F636F) return std::nullopt;
  for (const auto& [number, w] : mac_.windows_)
    if (w.pid == pid && w.elementId == counter) return handOut({pid, windowToken(w.elementId)});
  return std::nullopt;
}

platform::AXError SimAXObserver::addNotification(const platform::AXElement& element,
                                                 const std::string& notification) {
  // The pair of element and name is the key, so one element can be registered for several
  // notifications, but for each only once.
  if (!registered_.insert({element, notification}).second)
    return platform::AXError::notificationAlreadyRegistered;
  return platform::AXError::success;
}

platform::AXError SimAXObserver::removeNotification(const platform::AXElement& element,
                                                    const std::string& notification) {
  if (!registered_.erase({element, notification}))
    return platform::AXError::notificationNotRegistered;
  return platform::AXError::success;
}

void SimAXObserver::deliver(const platform::AXElement& element, const std::string& notification) {
  // Without a run loop there is nowhere to call back, so the notification is dropped and not kept
  // for later.
  if (!runLoop_) return;
  // Registered on the application, an observer hears about all of its elements.
  const platform::AXElement app{pid_, SimAccessibility::kApplicationToken};
  // One match is enough, and being registered on both the element and the application still gives
  // a single call.
  if (!registered_.count({element, notification}) && !registered_.count({app, notification}))
    return;
  // The posted task holds its own copy of the callback and nothing of the observer, so it can
  // still run after the observer is gone.
  auto callback = callback_;
  base::Scheduler::current().post(
      *runLoop_, [callback, element = SimAccessibility::handOut(element), notification] {
        callback(element, notification);
      });
}

}  // namespace sim
