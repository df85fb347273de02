#pragma once
// The desktop-widgets tool's controller: the panel's open flag and widgets
// in its model, the toggle above the bar's tool button, and, while open, a
// pass once a second that lists the widget windows (at most every 3 s) and
// pictures each. Removal is optimistic: the widget leaves the panel at once
// and comes back when the removal fails, or when its window is still listed
// a while after a removal that said it worked. The widgets are read through
// a WidgetSource; the panel view itself is not built yet. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/observable.h"
#include "base/run_loop.h"
#include "base/time.h"
#include "base/weak.h"
#include "tools/desktop_widgets.h"

namespace strandle {

// One widget window as listed: number, frame, name and app.
struct WidgetEntry {
  std::uint32_t windowID = 0;
  base::Rect frame;
  std::string name;
  std::optional<std::string> appID;
};

// Where the widgets come from. `remove` blocks and runs off the main thread.
struct WidgetSource {
  std::function<std::vector<WidgetEntry>()> list;
  std::function<std::optional<ui::Bitmap>(const WidgetEntry&)> capture;
  std::function<bool(const DesktopWidget&)> remove;
};

// The observable state of the widgets panel.
struct WidgetModel {
  base::Observable<bool> isOpen{false};
  std::vector<DesktopWidget> widgets;
  bool hasLooked = false;
};

class WidgetController {
 public:
  static constexpr base::Seconds kRefreshInterval{1.0};
  static constexpr base::Seconds kListReuse{3.0};
  // How long a removal that said it worked may leave its window listed.
  static constexpr base::Seconds kRemovalWait{5.0};

  explicit WidgetController(WidgetSource source = {});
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

  int passes() const { return passes_; }
  bool isRemoving(std::uint32_t id) const { return removing_.count(id) != 0; }

 private:
  void refreshOnce();
  void removalEnded(std::uint32_t id, bool accepted);

  WidgetSource source_;
  std::optional<base::Timer> refresh_;
  std::vector<WidgetEntry> windows_;
  std::optional<base::Date> listDate_;
  // Removals asked for, with when their outcome came (none while pending).
  std::map<std::uint32_t, std::optional<base::Date>> removing_;
  int passes_ = 0;
  base::WeakPtrFactory<WidgetController> weak_{this};
};

}  // namespace strandle
