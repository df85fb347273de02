#pragma once
// The desktop-widgets tool's controller: the panel's open flag and widgets
// in its model, the panel above the bar's tool button (made on first use,
// closed by a click outside), and, while open, a pass once a second that
// lists the widget windows (at most every 3 s) and pictures each. The panel
// first shows when a pass has completed. Removal is optimistic: the widget
// leaves the panel at once and comes back when the removal fails, or when
// its window is still listed a while after a removal that said it worked.
// A click on a widget opens its app; Edit Widgets hands over to the Finder.
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/observable.h"
#include "base/task.h"
#include "base/time.h"
#include "base/weak.h"
#include "panelkit/panel_toggle.h"
#include "tools/desktop_widgets.h"
#include "tools/widget_windows.h"

namespace strandle {

class FloatingPanel;

// Where the widgets come from and how they are acted on. `remove` and
// `editWidgets` block and run off the main thread.
struct WidgetSource {
  std::function<base::Task<std::vector<WidgetEntry>>()> list;
  std::function<base::Task<std::optional<ui::Bitmap>>(WidgetEntry)> capture;
  std::function<bool(const DesktopWidget&)> remove;
  std::function<bool()> editWidgets;

  // The system's widgets (widget_windows.h).
  static WidgetSource system();
};

// The observable state of the widgets panel.
struct WidgetModel {
  base::Observable<bool> isOpen{false};
  std::vector<DesktopWidget> widgets;
  // A pass has completed while the panel was open; never false again.
  bool hasLooked = false;
  // Told each time `widgets` or `hasLooked` is set.
  base::Signal<> changed;
};

class WidgetController {
 public:
  static constexpr base::Seconds kRefreshInterval{1.0};
  static constexpr base::Seconds kListReuse{3.0};
  static constexpr base::Seconds kReopenGuard = OutsideClickCloser::kReopenGuard;
  // How long a removal that said it worked may leave its window listed.
  static constexpr base::Seconds kRemovalWait{5.0};

  explicit WidgetController(WidgetSource source = WidgetSource::system());
  ~WidgetController();
  WidgetController(const WidgetController&) = delete;
  WidgetController& operator=(const WidgetController&) = delete;

  WidgetModel model;
  // When a click in one of the program's windows outside the panel closed it.
  std::optional<base::Date> closedByClick;
  // The rectangle (screen coordinates) the panel was last opened above.
  base::Rect anchor;

  // Closes the panel when it is open; otherwise opens it above `anchor`,
  // unless a click outside closed it less than 0.3 s ago.
  void toggle(base::Rect anchor);
  void close();
  // Takes the widget out of the panel at once and removes it off the main thread.
  void remove(const DesktopWidget& widget);
  // Closes the panel and opens the app that provides the widget.
  void openApp(const DesktopWidget& widget);
  // Closes the panel and starts the system's Edit Widgets mode.
  void editWidgets();

  // The panel, made on first use.
  FloatingPanel& panel() { return toggle_.panel(); }
  bool hasPanel() const { return toggle_.panelIfMade() != nullptr; }
  bool hasMonitors() const { return toggle_.monitorCount() > 0; }
  int passes() const { return passes_; }
  bool isRemoving(std::uint32_t id) const { return removing_.count(id) != 0; }

 private:
  static base::Task<void> refreshLoop(base::WeakPtr<WidgetController> self);
  static base::Task<void> refreshOnce(base::WeakPtr<WidgetController> self);
  void removalEnded(std::uint32_t id, bool accepted);
  void setWidgets(std::vector<DesktopWidget> widgets);

  WidgetSource source_;
  PanelToggle toggle_;
  std::optional<base::TaskHandle<void>> refresh_;
  std::vector<WidgetEntry> windows_;
  std::optional<base::Date> listDate_;
  // Removals asked for, with when their outcome came (none while pending).
  std::map<std::uint32_t, std::optional<base::Date>> removing_;
  int passes_ = 0;
  base::WeakPtrFactory<WidgetController> weak_{this};
};

}  // namespace strandle
