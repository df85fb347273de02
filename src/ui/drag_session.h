#pragma once
// A drag with the pointer as the system runs it, from the press that starts
// it to the release: the dragging session with its item and picture, the
// source's calls (will begin, the operations it allows inside the program or
// outside it, ended with the operation), and the program's windows as drop
// targets (entered, updated, exited, performed). A drag starts from the view
// of a program window that offers one, or comes from another program (the
// Finder) carrying what it drags. Made and used on the main thread by whoever
// plays the system's part (the runner, tests).
//
// A drag lasts many run-loop turns, and a screen change may close the window
// under it meanwhile: the session holds that window weakly, and a window that
// closes under it hears the drag leave, as on the Mac. The drag then goes on
// over the windows made anew and can still be dropped. The source is kept
// until it has heard the end, as the Mac's dragging session keeps it, even
// when its window went. While it runs, the window server draws the dragged
// items' picture at the pointer.

#include <memory>
#include <optional>

#include "base/geometry.h"
#include "base/observable.h"
#include "base/weak.h"
#include "ui/dragging_session.h"
#include "ui/view.h"

namespace platform {
class OwnWindowRegistry;
}

namespace ui {

class HostingView;
class Window;

class DragSession {
 public:
  ~DragSession();
  DragSession(const DragSession&) = delete;
  DragSession& operator=(const DragSession&) = delete;

  // Starts a drag of what the view under `screen` in `window` offers: the
  // source hears that the session begins. None when nothing there offers one.
  static std::unique_ptr<DragSession> beginFrom(Window& window, base::Point screen);
  // A drag from another program that carries `item`, its picture at `frame`.
  static std::unique_ptr<DragSession> fromOutside(DragItem item, base::Rect frame);

  // The pointer moved to `screen`, over the program's window `target` (none:
  // over another program or the desktop).
  void moveTo(base::Point screen, Window* target);
  // The release at `screen`: the target performs the drop if it takes it and
  // the source allows its operation there; then the source hears the end.
  // The operation done (DragOperation bits, none when refused).
  unsigned drop(base::Point screen, Window* target);

  const DragItem& item() const { return item_; }
  DraggingSession& session() { return session_; }
  // The view the drag came from, until it heard the end; none for a drag
  // from another program.
  const std::shared_ptr<HostingView>& source() const { return source_; }

 private:
  DragSession(DragItem item, base::Rect frame);
  unsigned allowed(Window* target) const;
  // The pointer is over `target` now (none: over no window of the program).
  void setOver(Window* target);
  // The window under the drag closed: it hears the drag leave.
  void overClosed();
  // Hands the first item's picture to the window server, `pointer` being
  // where the drag began; none takes it away.
  void showPicture(std::optional<base::Point> pointer);

  DragItem item_;
  DraggingSession session_;
  std::shared_ptr<HostingView> source_;
  bool fromProgram_ = false;
  base::WeakPtr<Window> over_;
  base::Subscription overClosing_;
  unsigned offered_ = DragOperation::none;  // what the target under the pointer would do
  // The window server that shows the picture, while it does.
  platform::OwnWindowRegistry* pictureShownBy_ = nullptr;
};

}  // namespace ui
