#pragma once
// Accessibility, the Mac's interface to other applications' user interface:
// a tree of elements per application (the application, its windows, their
// buttons), each with named attributes that can be read and some written,
// actions that can be performed, and observers that deliver notifications on
// a run loop. Every message goes to the other application and waits for its
// answer for at most the messaging time-out (set system-wide or per element);
// an application that does not answer in time fails the call with
// `AXError::cannotComplete` (-25204). Nothing works until the user trusts the
// program in the privacy settings.

#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/geometry.h"
#include "base/run_loop.h"

namespace platform {

enum class AXError : std::int32_t {
  success = 0,
  failure = -25200,
  illegalArgument = -25201,
  invalidUIElement = -25202,
  invalidUIElementObserver = -25203,
  cannotComplete = -25204,
  attributeUnsupported = -25205,
  actionUnsupported = -25206,
  notificationUnsupported = -25207,
  notImplemented = -25208,
  notificationAlreadyRegistered = -25209,
  notificationNotRegistered = -25210,
  apiDisabled = -25211,
  noValue = -25212,
  parameterizedAttributeUnsupported = -25213,
  notEnoughPrecision = -25214,
};

// What the system keeps with one reference it handed out (on the Mac, the
// element object itself): a platform derives its own.
struct AXReference {
  virtual ~AXReference() = default;
};

// A reference to one element of one application. Elements compare equal when
// they name the same element; an element of an application that quit stays a
// valid value but its calls fail with `invalidUIElement`. Each element the
// system creates or copies out is a new reference, which copies of the value
// share: what is set on a reference (its messaging time-out) holds for it
// alone, not for another reference to the same element.
struct AXElement {
  AXElement() = default;
  AXElement(std::int32_t pid, std::uint64_t token) : pid(pid), token(token) {}
  std::int32_t pid = 0;     // 0 for the system-wide element
  std::uint64_t token = 0;  // the element's identity within its application
  std::shared_ptr<AXReference> reference;  // none for an element made by hand
  friend bool operator==(const AXElement& a, const AXElement& b) {
    return a.pid == b.pid && a.token == b.token;
  }
  friend std::strong_ordering operator<=>(const AXElement& a, const AXElement& b) {
    if (const auto order = a.pid <=> b.pid; order != 0) return order;
    return a.token <=> b.token;
  }
};

// Attribute values: strings, Booleans, numbers, elements, arrays, URLs and
// the wrapped geometry values (AXValue of type point, size, rect).
class AXValue {
 public:
  struct URL {
    std::string absoluteString;
    friend bool operator==(const URL&, const URL&) = default;
  };
  using Storage = std::variant<std::monostate, bool, std::int64_t, double, std::string, base::Point,
                               base::Size, base::Rect, AXElement, URL, std::vector<AXValue>>;

  AXValue() = default;
  AXValue(bool b) : v_(b) {}
  AXValue(int i) : v_(static_cast<std::int64_t>(i)) {}
  AXValue(std::int64_t i) : v_(i) {}
  AXValue(double d) : v_(d) {}
  AXValue(std::string s) : v_(std::move(s)) {}
  AXValue(const char* s) : v_(std::string(s)) {}
  AXValue(base::Point p) : v_(p) {}
  AXValue(base::Size s) : v_(s) {}
  AXValue(base::Rect r) : v_(r) {}
  AXValue(AXElement e) : v_(e) {}
  AXValue(URL u) : v_(std::move(u)) {}
  AXValue(std::vector<AXValue> a) : v_(std::move(a)) {}
  static AXValue elements(const std::vector<AXElement>& list);

  const Storage& storage() const { return v_; }
  bool isNull() const { return std::holds_alternative<std::monostate>(v_); }

  // Typed reads: absent when the value has another type. A Boolean reads as a
  // number and a number as a Boolean (non-zero), as CFNumber/CFBoolean do.
  std::optional<std::string> string() const;
  std::optional<bool> boolean() const;
  std::optional<double> number() const;
  std::optional<AXElement> element() const;
  // An array whose every member is an element; absent otherwise.
  std::optional<std::vector<AXElement>> elementArray() const;
  const std::vector<AXValue>* array() const { return std::get_if<std::vector<AXValue>>(&v_); }
  std::optional<std::string> url() const;
  // AXValueGetValue with kAXValueCGPointType / CGSizeType / CGRectType.
  std::optional<base::Point> point() const;
  std::optional<base::Size> size() const;
  std::optional<base::Rect> rect() const;

  friend bool operator==(const AXValue&, const AXValue&) = default;

 private:
  Storage v_;
};

// The result of a call that copies something out.
template <class T>
struct AXResult {
  AXError error = AXError::success;
  T value{};
  bool ok() const { return error == AXError::success; }
};

// Attribute, action and notification names the program uses.
namespace ax {
inline constexpr const char* kWindows = "AXWindows";
inline constexpr const char* kRole = "AXRole";
inline constexpr const char* kSubrole = "AXSubrole";
inline constexpr const char* kTitle = "AXTitle";
inline constexpr const char* kMinimized = "AXMinimized";
inline constexpr const char* kMain = "AXMain";
inline constexpr const char* kFocused = "AXFocused";
inline constexpr const char* kPosition = "AXPosition";
inline constexpr const char* kSize = "AXSize";
inline constexpr const char* kFrame = "AXFrame";
inline constexpr const char* kChildren = "AXChildren";
inline constexpr const char* kParent = "AXParent";
inline constexpr const char* kFocusedWindow = "AXFocusedWindow";
inline constexpr const char* kMainWindow = "AXMainWindow";
inline constexpr const char* kFullScreen = "AXFullScreen";
inline constexpr const char* kCloseButton = "AXCloseButton";
inline constexpr const char* kStatusLabel = "AXStatusLabel";
inline constexpr const char* kURL = "AXURL";
inline constexpr const char* kDescription = "AXDescription";
inline constexpr const char* kIdentifier = "AXIdentifier";
inline constexpr const char* kEnabled = "AXEnabled";
inline constexpr const char* kHidden = "AXHidden";
inline constexpr const char* kFrontmost = "AXFrontmost";
// Roles and subroles.
inline constexpr const char* kApplicationRole = "AXApplication";
inline constexpr const char* kWindowRole = "AXWindow";
inline constexpr const char* kButtonRole = "AXButton";
inline constexpr const char* kListRole = "AXList";
inline constexpr const char* kDockItemRole = "AXDockItem";
inline constexpr const char* kStandardWindowSubrole = "AXStandardWindow";
inline constexpr const char* kDialogSubrole = "AXDialog";
inline constexpr const char* kFloatingWindowSubrole = "AXFloatingWindow";
inline constexpr const char* kCloseButtonSubrole = "AXCloseButton";
inline constexpr const char* kApplicationDockItemSubrole = "AXApplicationDockItem";
// Actions.
inline constexpr const char* kRaise = "AXRaise";
inline constexpr const char* kPress = "AXPress";
inline constexpr const char* kCancel = "AXCancel";
inline constexpr const char* kShowMenu = "AXShowMenu";
// Notifications.
inline constexpr const char* kFocusedWindowChanged = "AXFocusedWindowChanged";
inline constexpr const char* kMainWindowChanged = "AXMainWindowChanged";
inline constexpr const char* kWindowResized = "AXWindowResized";
inline constexpr const char* kWindowMoved = "AXWindowMoved";
inline constexpr const char* kWindowCreated = "AXWindowCreated";
inline constexpr const char* kUIElementDestroyed = "AXUIElementDestroyed";
inline constexpr const char* kWindowMiniaturized = "AXWindowMiniaturized";
inline constexpr const char* kWindowDeminiaturized = "AXWindowDeminiaturized";
inline constexpr const char* kTitleChanged = "AXTitleChanged";
}  // namespace ax

// An observer of one application's notifications. Its callbacks run on the
// run loop it is scheduled on (AXObserverGetRunLoopSource + CFRunLoopAddSource);
// unscheduled, nothing is delivered.
class AXObserver {
 public:
  using Callback = std::function<void(const AXElement& element, const std::string& notification)>;
  virtual ~AXObserver() = default;
  virtual std::int32_t pid() const = 0;
  virtual AXError addNotification(const AXElement& element, const std::string& notification) = 0;
  virtual AXError removeNotification(const AXElement& element, const std::string& notification) = 0;
  virtual void schedule(base::RunLoop runLoop) = 0;
  virtual void unschedule() = 0;
};

class Accessibility {
 public:
  virtual ~Accessibility() = default;

  // AXIsProcessTrusted / AXIsProcessTrustedWithOptions (prompt: the system
  // asks the user once and opens the privacy settings).
  virtual bool isProcessTrusted() = 0;
  virtual bool isProcessTrustedWithPrompt(bool prompt) = 0;

  virtual AXElement createApplication(std::int32_t pid) = 0;
  virtual AXElement createSystemWide() = 0;
  // Seconds; 0 restores the default. On the system-wide element it sets the
  // default for every element without a time-out of its own; on any other
  // it holds for that reference only.
  virtual AXError setMessagingTimeout(const AXElement& element, float seconds) = 0;
  virtual AXResult<std::int32_t> pid(const AXElement& element) = 0;

  virtual AXResult<AXValue> copyAttributeValue(const AXElement& element,
                                               const std::string& attribute) = 0;
  virtual AXResult<std::vector<std::string>> copyAttributeNames(const AXElement& element) = 0;
  virtual AXResult<bool> isAttributeSettable(const AXElement& element,
                                             const std::string& attribute) = 0;
  virtual AXError setAttributeValue(const AXElement& element, const std::string& attribute,
                                    const AXValue& value) = 0;
  virtual AXError performAction(const AXElement& element, const std::string& action) = 0;
  // The element at a point (global display coordinates) of an application or
  // of the system-wide element.
  virtual AXResult<AXElement> copyElementAtPosition(const AXElement& element, float x, float y) = 0;

  // AXObserverCreate for a process.
  virtual AXResult<std::shared_ptr<AXObserver>> createObserver(std::int32_t pid,
                                                               AXObserver::Callback callback) = 0;
};

}  // namespace platform
