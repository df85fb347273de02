// Desktop widgets: windows of the widget process below every app window,
// each with an Accessibility tree of a window, a host group and the content
// group that carries the widget's name and app; the content's own context
// menu (whose next-to-last usable item removes the widget), and the Finder's
// desktop menu with "Edit Widgets…". A menu opens a moment after it is asked
// for, in a window at the pop-up menu level, and closes when an item is
// pressed or it is cancelled.

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "base/scheduler.h"
#include "sim/mac.h"
#include "sim/services.h"
#include "ui/color.h"
#include "ui/shape.h"
#include "ui/text.h"

namespace sim {

using platform::AXElement;
using platform::AXError;
using platform::AXResult;
using platform::AXValue;
namespace ax = platform::ax;

namespace {

// Simulates the desktop widgets' process, its Accessibility tree and the system menus opened over
// widgets and the Finder's desktop. An element is just a pid and a token, and the token packs an
// id with a kind, so widgetAttribute and widgetAction decode it and look up the live state on
// every call. widgetAction asks openSystemMenu for a menu, which fills systemMenu_ after a delay;
// menuItemAt and widgetAttribute then read it, and a press or a cancel clears it. There is one
// systemMenu_, so at most one menu is open. widgetPicture draws a widget's face from the same
// widgets_ list.
constexpr const char* kFinder = "com.apple.finder";
// Element kinds (the token's low four bits) of the widget process and of the
// Finder's desktop; the application and app windows use 1 to 3.
constexpr std::uint64_t kKindMask = 0xF;
constexpr std::uint64_t kHostKind = 4;
constexpr std::uint64_t kContentKind = 5;
// A menu's id is its serial number.
constexpr std::uint64_t kMenuKind = 6;
// An item's id is the menu's serial shifted up by 8 bits, with the item's index below.
constexpr std::uint64_t kItemKind = 7;
constexpr std::uint64_t kDesktopAreaKind = 8;
constexpr std::uint64_t kDesktopGroupKind = 9;
constexpr std::uint64_t kWidgetWindowKind = 10;
constexpr double kItemHeight = 22;
constexpr double kMenuWidth = 220;
constexpr double kMenuPadding = 4;

// For id 5 and kind 6 this gives 5 * 16 + 6 = 86. A kind above 15 would spill into the id.
std::uint64_t token(std::uint64_t id, std::uint64_t kind) {
  return id << 4 | kind;
}

AXResult<AXValue> ok(AXValue v) {
  return {AXError::success, std::move(v)};
}

// For an attribute that this kind of element doesn't have. An attribute it has but can't fill
// gives noValue, and an element that is gone gives invalidUIElement.
AXResult<AXValue> unsupported() {
  return {AXError::attributeUnsupported, {}};
}

}  // namespace

// Without a widgets entry in the scenario no process is made, and widgetPid stays 0. An empty list
// still makes the process, with no widgets.
void SimulatedMac::buildWidgets(const Scenario& scenario) {
  if (!scenario.widgets) return;
  AppState process;
  process.bundle = kWidgetProcess;
  process.name = "Notification Centre";
  process.path = "/System/Library/CoreServices/NotificationCenter.app";
  process.executable = process.path + "/Contents/MacOS/NotificationCenter";
  process.policy = platform::ActivationPolicy::prohibited;
  process.running = true;
  process.finishedLaunching = true;
  process.pid = newPid();
  // Looks as if it had been started ten minutes ago.
  process.launchDate = base::Scheduler::current().date().adding(base::Seconds(-600));
  apps_[process.bundle] = process;
  // `process` was copied into the map, so the running-application object has to be set on the
  // stored entry.
  AppState& s = apps_[process.bundle];
  s.object = std::make_shared<SimRunningApplication>(*this, s.bundle, s.pid);
  for (const auto& w : *scenario.widgets)
    widgets_.push_back({newWindowNumber(), w.name, w.app, w.frame, w.color, w.removal});
}

// Points into widgets_, so the result is good just until the list changes. Work put off until
// later should keep the number and look it up again.
const WidgetState* SimulatedMac::widget(std::uint32_t number) const {
  for (const auto& w : widgets_)
    if (w.number == number) return &w;
  return nullptr;
}

// 0 stands for "no such process", and callers must test for it before comparing pids.
std::int32_t SimulatedMac::widgetPid() const {
  const auto it = apps_.find(kWidgetProcess);
  return it != apps_.end() && it->second.running ? it->second.pid : 0;
}

// Empty unless the Finder is running and a display is connected. The desktop area has the fixed id
// 1.
std::vector<AXElement> SimulatedMac::finderDesktopElements() const {
  const auto it = apps_.find(kFinder);
  if (it == apps_.end() || !it->second.running || displays_.empty()) return {};
  return {{it->second.pid, token(1, kDesktopAreaKind)}};
}

// The menu isn't open when this returns: systemMenu_ is set after kMenuDelay. It replaces a menu
// that is open by then, and elements of the replaced one stop matching because its serial differs.
void SimulatedMac::openSystemMenu(std::int32_t pid, base::Point at,
                                  std::optional<std::uint32_t> widget,
                                  std::vector<SystemMenuItem> items) {
  const std::uint64_t serial = nextMenuSerial_++;
  onMain(
      [this, pid, at, widget, items = std::move(items), serial] {
        // Separators take a full row too, so the widget menu's eight entries give 8 * 22 + 2 * 4 =
        // 184.
        const double height = static_cast<double>(items.size()) * kItemHeight + 2 * kMenuPadding;
        systemMenu_ = SystemMenuState{
            serial, pid, newWindowNumber(), {at.x, at.y, kMenuWidth, height}, widget, items};
      },
      base::Seconds(kMenuDelay));
}

std::optional<AXElement> SimulatedMac::menuItemAt(base::Point p) const {
  if (!systemMenu_ || !systemMenu_->frame.contains(p)) return std::nullopt;
  // With the menu's top at 100, a point at y 150 gives (150 - 100 - 4) / 22, about 2.1, so row 2.
  const double row = std::floor((p.y - systemMenu_->frame.minY() - kMenuPadding) / kItemHeight);
  const auto count = static_cast<double>(systemMenu_->items.size());
  // A point in the top padding gives row -1 and counts as the first item; one in the bottom
  // padding counts as the last. The inner max keeps the upper bound from falling below the lower
  // one when the menu is empty.
  const auto index = static_cast<std::uint64_t>(std::clamp(row, 0.0, std::max(0.0, count - 1)));
  // Must be packed just as in widgetAttribute, so that both name an item by the same token. Serial
  // 3 and index 2 give the id 3 * 256 + 2 = 770.
  return AXElement{systemMenu_->pid, token(systemMenu_->serial << 8 | index, kItemKind)};
}

// Returns nullopt when the element isn't one handled here, which differs from a result that
// carries an error. Menus come first, since they may belong to the Finder or to the widget
// process; then the Finder's desktop; then the widgets' own tree.
std::optional<AXResult<AXValue>> SimulatedMac::widgetAttribute(const AXElement& element,
                                                               const std::string& attribute) const {
  const std::int32_t widgetProcess = widgetPid();
  const std::uint64_t kind = element.token & kKindMask;
  const std::uint64_t id = element.token >> 4;
  const bool ownsMenu = systemMenu_ && systemMenu_->pid == element.pid;
  if (kind == kMenuKind || kind == kItemKind) {
    const std::uint64_t serial = kind == kMenuKind ? id : id >> 8;
    // An element kept from a closed or replaced menu fails here, because its serial no longer
    // matches the open one.
    if (!ownsMenu || systemMenu_->serial != serial)
      return AXResult<AXValue>{AXError::invalidUIElement, {}};
    const AXElement menu{element.pid, token(serial, kMenuKind)};
    if (kind == kMenuKind) {
      if (attribute == ax::kRole) return ok("AXMenu");
      if (attribute == ax::kChildren) {
        std::vector<AXElement> items;
        for (std::uint64_t i = 0; i < systemMenu_->items.size(); ++i)
          items.push_back({element.pid, token(serial << 8 | i, kItemKind)});
        return ok(AXValue::elements(items));
      }
      if (attribute == ax::kPosition) return ok(systemMenu_->frame.origin);
      if (attribute == ax::kSize) return ok(systemMenu_->frame.size);
      return unsupported();
    }
    // The index has 8 bits, so a menu can't address more than 256 items.
    const std::uint64_t index = id & 0xFF;
    if (index >= systemMenu_->items.size()) return AXResult<AXValue>{AXError::invalidUIElement, {}};
    const SystemMenuItem& item = systemMenu_->items[index];
    if (attribute == ax::kRole) return ok("AXMenuItem");
    if (attribute == ax::kParent) return ok(menu);
    if (attribute == ax::kTitle) return ok(item.title);
    // A separator is an item with an empty title, and reports itself disabled whatever its flag
    // says.
    if (attribute == ax::kEnabled) return ok(item.enabled && !item.title.empty());
    if (attribute == ax::kIdentifier) {
      if (item.identifier.empty()) return AXResult<AXValue>{AXError::noValue, {}};
      return ok(item.identifier);
    }
    return unsupported();
  }
  if (kind == kDesktopAreaKind || kind == kDesktopGroupKind) {
    const auto finder = apps_.find(kFinder);
    // A token's kind has a meaning just within its own process, so a pid other than the Finder's
    // is passed on as not handled.
    if (finder == apps_.end() || finder->second.pid != element.pid || displays_.empty())
      return std::nullopt;
    if (kind == kDesktopAreaKind) {
      if (attribute == ax::kRole) return ok("AXScrollArea");
      if (attribute == ax::kChildren)
        return ok(AXValue::elements({{element.pid, token(1, kDesktopGroupKind)}}));
      return unsupported();
    }
    if (attribute == ax::kRole) return ok("AXGroup");
    if (attribute == ax::kDescription) return ok("desktop");
    if (attribute == ax::kPosition) return ok(displays_.front().frame.origin);
    if (attribute == ax::kSize) return ok(displays_.front().frame.size);
    if (attribute == ax::kChildren) return ok(AXValue::elements({}));
    return unsupported();
  }
  // The explicit test for 0 keeps an element with pid 0 from matching when there is no widget
  // process.
  if (widgetProcess == 0 || element.pid != widgetProcess) return std::nullopt;
  // Compared as a whole token, before the id is taken for a widget's number.
  if (element.token == SimAccessibility::kApplicationToken) {
    std::vector<AXElement> windows;
    for (const auto& w : widgets_)
      windows.push_back({element.pid, token(w.number, kWidgetWindowKind)});
    if (attribute == ax::kRole) return ok(ax::kApplicationRole);
    if (attribute == ax::kTitle) return ok("Notification Centre");
    if (attribute == ax::kWindows) return ok(AXValue::elements(windows));
    if (attribute == ax::kChildren) {
      // An open menu is a child of the application but is not listed among its windows.
      if (ownsMenu) windows.push_back({element.pid, token(systemMenu_->serial, kMenuKind)});
      return ok(AXValue::elements(windows));
    }
    return unsupported();
  }
  // Any other kind leaves the pointer null and is reported as invalid, as is a widget that has
  // been removed.
  const WidgetState* w = kind == kWidgetWindowKind || kind == kHostKind || kind == kContentKind
                             ? widget(static_cast<std::uint32_t>(id))
                             : nullptr;
  if (!w) return AXResult<AXValue>{AXError::invalidUIElement, {}};
  // The three levels share the widget's number and differ in kind alone, so parents and children
  // can be worked out from the number with no stored tree.
  const AXElement window{element.pid, token(w->number, kWidgetWindowKind)};
  const AXElement host{element.pid, token(w->number, kHostKind)};
  const AXElement content{element.pid, token(w->number, kContentKind)};
  if (kind == kWidgetWindowKind) {
    if (attribute == ax::kRole) return ok(ax::kWindowRole);
    if (attribute == ax::kTitle) return ok("");
    if (attribute == ax::kPosition) return ok(w->frame.origin);
    if (attribute == ax::kSize) return ok(w->frame.size);
    if (attribute == ax::kParent)
      return ok(AXElement{element.pid, SimAccessibility::kApplicationToken});
    if (attribute == ax::kChildren) return ok(AXValue::elements({host}));
    return unsupported();
  }
  if (kind == kHostKind) {
    if (attribute == ax::kRole) return ok("AXGroup");
    if (attribute == ax::kParent) return ok(window);
    if (attribute == ax::kChildren) return ok(AXValue::elements({content}));
    return unsupported();
  }
  if (attribute == ax::kRole) return ok("AXGroup");
  if (attribute == ax::kParent) return ok(host);
  if (attribute == ax::kChildren) return ok(AXValue::elements({}));
  if (attribute == ax::kDescription) {
    // A widget without a name still has the attribute, but no value for it.
    if (!w->name) return AXResult<AXValue>{AXError::noValue, {}};
    return ok(*w->name);
  }
  // For an app "com.example.clock" and number 12 the result is "widget:com.example.clock:12".
  if (attribute == ax::kIdentifier) {
    // "widget:<app>:<kind>" names the app in its second piece.
    return ok(w->app ? "widget:" + *w->app + ":" + std::to_string(w->number) : "widget");
  }
  return unsupported();
}

// As in widgetAttribute, nullopt means the element isn't handled here. Success for a show-menu
// action says that it was accepted; a menu, if one comes, opens later.
std::optional<AXError> SimulatedMac::widgetAction(const AXElement& element,
                                                  const std::string& action) {
  const std::uint64_t kind = element.token & kKindMask;
  const std::uint64_t id = element.token >> 4;
  if (kind == kMenuKind || kind == kItemKind) {
    const std::uint64_t serial = kind == kMenuKind ? id : id >> 8;
    if (!systemMenu_ || systemMenu_->pid != element.pid || systemMenu_->serial != serial)
      return AXError::invalidUIElement;
    if (kind == kMenuKind) {
      if (action != ax::kCancel) return AXError::actionUnsupported;
      systemMenu_.reset();
      return AXError::success;
    }
    const std::uint64_t index = id & 0xFF;
    // Cancelling through an item closes the whole menu, and the item's index isn't checked for
    // that.
    if (action == ax::kCancel) {
      systemMenu_.reset();
      return AXError::success;
    }
    if (action != ax::kPress || index >= systemMenu_->items.size())
      return AXError::actionUnsupported;
    // Copied because systemMenu_ is reset below while the item and the widget's number are still
    // needed.
    const SystemMenuState menu = *systemMenu_;
    const SystemMenuItem item = menu.items[index];
    // Returns before the reset, so pressing a disabled item or a separator leaves the menu open.
    if (!item.enabled || item.title.empty()) return AXError::cannotComplete;
    systemMenu_.reset();
    if (item.identifier == "cmdEditWidgets:") ++editWidgetsStarts_;
    if (item.identifier == "removeWidget" && menu.widget) {
      const WidgetState* w = widget(*menu.widget);
      // The menu has closed by now, even though the press reports failure.
      if (!w || w->removal == "refused") return AXError::failure;
      // Captures the number and not the pointer, which may be stale 0.25 seconds later; if the
      // widget is gone by then, nothing is erased. Any other removal value that gets here reports
      // success and leaves the widget in place.
      if (w->removal == "works")
        onMain(
            [this, number = *menu.widget] {
              std::erase_if(widgets_,
                            [number](const WidgetState& x) { return x.number == number; });
            },
            base::Seconds(0.25));
    }
    return AXError::success;
  }
  // Kinds known here refuse other actions themselves; the rest are passed on.
  if (action != ax::kShowMenu) {
    if (kind == kDesktopGroupKind || kind == kContentKind) return AXError::actionUnsupported;
    return std::nullopt;
  }
  if (kind == kDesktopGroupKind) {
    const auto finder = apps_.find(kFinder);
    if (finder == apps_.end() || finder->second.pid != element.pid || displays_.empty())
      return std::nullopt;
    const base::Rect d = displays_.front().frame;
    // Centred across the display and starting 80 points above its middle: at 1440 by 900 from the
    // origin, the corner is at 610, 370.
    openSystemMenu(element.pid, {d.midX() - kMenuWidth / 2, d.midY() - 80}, std::nullopt,
                   {{"New Folder", true, "newFolder:"},
                    {"Get Info", true, "getInfo:"},
                    {"", false, ""},
                    {"Change Wallpaper…", true, "changeWallpaper:"},
                    {"Edit Widgets…", true, "cmdEditWidgets:"},
                    {"", false, ""},
                    {"Use Stacks", true, "useStacks:"},
                    {"Sort By", true, "sortBy:"},
                    {"Show View Options", true, "showViewOptions:"}});
    return AXError::success;
  }
  if (kind != kContentKind || element.pid != widgetPid()) return std::nullopt;
  const WidgetState* w = widget(static_cast<std::uint32_t>(id));
  if (!w) return AXError::invalidUIElement;
  // Reports success though no menu will come, so the result alone doesn't tell a caller that one
  // opens.
  if (w->removal == "noMenu") return AXError::success;
  // Falls back to "Widget" when the widget has no app or the app isn't in apps_.
  const std::string appName = [&] {
    if (w->app)
      if (auto a = apps_.find(*w->app); a != apps_.end()) return a->second.name;
    return std::string("Widget");
  }();
  // Passing the widget's number is what lets a later press on "Remove Widget" find its target. The
  // desktop menu passes none.
  openSystemMenu(element.pid, {w->frame.minX() + 20, w->frame.minY() + 20}, w->number,
                 {{"Small", true, ""},
                  {"Medium", true, ""},
                  {"Large", false, ""},
                  {"", false, ""},
                  {"Edit \"" + appName + "\"", true, ""},
                  {"", false, ""},
                  {"Remove Widget", true, "removeWidget"},
                  {"Edit Widgets…", true, "editWidgets"}});
  return AXError::success;
}

platform::ImageRef SimulatedMac::widgetPicture(std::uint32_t number, int pixelWidth,
                                               int pixelHeight) const {
  const WidgetState* w = widget(number);
  if (!w || pixelWidth <= 0 || pixelHeight <= 0) return nullptr;
  auto image = std::make_shared<platform::Image>();
  image->width = pixelWidth;
  image->height = pixelHeight;
  // Widened before multiplying, so that a large picture can't overflow int. Zero pixels are
  // transparent, which keeps the area outside the rounded corners clear.
  image->pixels.assign(static_cast<std::size_t>(pixelWidth) * static_cast<std::size_t>(pixelHeight),
                       0);
  // Cairo draws straight into the image's own pixels, so they must not be resized or freed while
  // the surface exists.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(image->pixels.data()), CAIRO_FORMAT_ARGB32, pixelWidth,
      pixelHeight, image->bytesPerRow());
  cairo_t* cr = cairo_create(surface);
  // At least 1, so that an empty frame can't cause a division by zero below.
  const double width = std::max(1.0, w->frame.width());
  const double height = std::max(1.0, w->frame.height());
  cairo_scale(cr, pixelWidth / width, pixelHeight / height);
  // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; higher bits are ignored.
  // 0xFF8000 gives 1, about 0.502, and 0.
  const ui::Color face =
      ui::Color::rgb(((w->color >> 16) & 0xFF) / 255.0, ((w->color >> 8) & 0xFF) / 255.0,
                     (w->color & 0xFF) / 255.0);
  // The radius is capped at half the shorter side: a face 30 points high gets 15.
  ui::addRoundedRect(cr, {0, 0, width, height}, std::min(22.0, std::min(width, height) / 2),
                     ui::CornerCurve::continuous);
  cairo_set_source_rgba(cr, face.r, face.g, face.b, 1);
  cairo_fill(cr);
  // Chooses dark ink on a light face. 0xFF8000 comes to about 0.596, just under the limit, and
  // gets white.
  const double luminance = 0.3 * face.r + 0.59 * face.g + 0.11 * face.b;
  const ui::Color ink = luminance > 0.6 ? ui::Color::black().opacity(0.8) : ui::Color::white();
  const std::string label = w->name.value_or("Widget");
  // The text has a margin of 14 on both sides, so a width above 30 leaves it more than 2 points.
  if (!label.empty() && width > 30) {
    const ui::TextStyle style{ui::Font::system(15, ui::FontWeight::semibold), 2,
                              ui::Truncation::tail, ui::TextAlignment::leading};
    const base::Size size = ui::measureText(label, style, width - 28);
    ui::drawText(cr, label, style, ink, {14, 14, width - 28, size.height});
  }
  cairo_destroy(cr);
  // Finishes any pending drawing into the pixels before the image is handed out.
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  return image;
}

// "openMenu" is null when no menu is open, also while one that was asked for is still waiting out
// its delay. Separators appear among the titles as empty strings.
nlohmann::json SimulatedMac::widgetsDump() const {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& w : widgets_)
    list.push_back(
        {{"number", w.number},
         {"name", w.name ? nlohmann::json(*w.name) : nlohmann::json(nullptr)},
         {"app", w.app ? nlohmann::json(*w.app) : nlohmann::json(nullptr)},
         {"frame", {w.frame.minX(), w.frame.minY(), w.frame.width(), w.frame.height()}}});
  nlohmann::json menu = nullptr;
  if (systemMenu_) {
    nlohmann::json titles = nlohmann::json::array();
    for (const auto& item : systemMenu_->items) titles.push_back(item.title);
    menu = {{"pid", systemMenu_->pid}, {"items", titles}};
  }
  return {{"list", list}, {"editWidgetsStarts", editWidgetsStarts_}, {"openMenu", menu}};
}

}  // namespace sim
