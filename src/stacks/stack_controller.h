#pragma once
// The stack of a favourite folder: a floating panel above the folder's tile
// listing its files in the folder's order and layout. The controller opens,
// switches and closes it (a second click on the tile, a click anywhere
// outside, opening a file), lists the folder again when a file command
// changed it, and stores a new order or layout with the favourites through
// the store, which it holds for as long as it lives. One instance, made by
// the application controller; shared, because the file menu's commands
// hold it until the work they started has ended and the stack is listed
// again. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/geometry.h"
#include "base/main_thread_release.h"
#include "base/observable.h"
#include "base/time.h"
#include "base/weak.h"
#include "files/stack_contents.h"
#include "files/stack_item.h"
#include "panelkit/outside_click_closer.h"
#include "platform/calendar.h"

namespace strandle {

class DockStore;
class FloatingPanel;

// The open stack as its view reads it.
struct StackModel {
  // The open stack; none while the panel is closed.
  base::Observable<std::optional<StackItem>> stack;
  // Its listed, sorted and sectioned files.
  base::Observable<std::vector<StackSection>> sections;
  // Grows each time the panel is shown and the layout changes: a new value
  // starts the list again at its top.
  base::Observable<std::int64_t> scrollID{0};
};

class StackController : public std::enable_shared_from_this<StackController> {
  // Only `make` builds a controller: the file menu's work holds it shared.
  struct Making {
    explicit Making() = default;
  };

 public:
  static constexpr base::Seconds kReopenGuard = OutsideClickCloser::kReopenGuard;

  static std::shared_ptr<StackController> make(std::shared_ptr<DockStore> store);
  StackController(Making, std::shared_ptr<DockStore> store);
  ~StackController();
  StackController(const StackController&) = delete;
  StackController& operator=(const StackController&) = delete;

  // Opens the stack above `anchor` (screen coordinates), switches to it from
  // another one, or closes it when it is the open one.
  void toggle(const StackItem& stack, base::Rect anchor);
  // Lists the open stack and presents the panel.
  void show();
  // Hides the panel and ends the open state; harmless while closed.
  void close();
  // Lists the open stack again in place, keeping the scroll position.
  void reload();
  // Store a new order or layout for every favourite of the open folder.
  void setArrangement(StackArrangement arrangement);
  void setLayout(StackLayout layout);
  // Closes the stack and opens its folder in the Finder.
  void open();

  // Alerts of the file menu run modally while the stack stays open: clicks
  // in them must not close it.
  void beginModal() { ++modalDepth_; }
  void endModal() { --modalDepth_; }

  DockStore& store() { return *store_; }
  // The list rows' date column: one formatter, in the Mac's locale, for every row.
  const platform::Calendar& rowDates();
  FloatingPanel* panel() const { return panel_.get(); }
  base::Rect anchor() const { return anchor_; }
  // The folder path whose stack the last outside click in one of the
  // program's windows closed, and when.
  const std::optional<std::pair<std::string, base::Date>>& closedByClick() const {
    return closedByClick_;
  }

  StackModel model;

 private:
  void installMonitors();
  void present();
  // Whether a click in the program's windows is one the open stack must
  // survive: in a modal window or in the Quick Look panel.
  bool isModalOrQuickLook(const platform::Event& event) const;

  const std::shared_ptr<DockStore> store_;
  // Released on the main thread, wherever the controller goes.
  base::MainThreadUnique<FloatingPanel> panel_;
  base::Rect anchor_{};
  OutsideClickCloser closer_;
  std::optional<std::pair<std::string, base::Date>> closedByClick_;
  int modalDepth_ = 0;
  std::optional<platform::Calendar> rowDates_;
  base::WeakPtrFactory<StackController> weakFactory_{this};
};

}  // namespace strandle
