/*
 * Keeps one application window's frame, level, visibility and content view, and carries pointer,
 * drag and key input from it to the views inside. Changes of state are stored here first and then
 * announced to the platform's window registry by number, provided the window was registered there.
 * Pointer input arrives in screen coordinates, is converted to window coordinates, and reaches a
 * view by hit testing or through its tracking areas. Between events the window remembers the last
 * pointer location, the view that took the left press and the hosting view a drag is over. The
 * accessibility search and the text dump walk the same view tree after bringing its layout up to
 * date.
 */
#include "ui/window.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "base/scheduler.h"
#include "platform/application.h"
#include "platform/events.h"
#include "platform/platform.h"
#include "ui/format.h"
#include "ui/hosting_view.h"

namespace ui {

// Grows a titled window's rectangle upwards only: the origin stays and the height gains the bar.
// With y running up, the bar therefore lies above the content. An untitled window's frame is its
// content rectangle.
base::Rect Window::frameRectFor(base::Rect contentRect, unsigned styleMask) {
  if ((styleMask & StyleMask::titled) == 0) return contentRect;
  return {contentRect.minX(), contentRect.minY(), contentRect.width(),
          contentRect.height() + kTitleBarHeight};
}

namespace {

// A view and every view below it, top down. A view may change its subviews
// as it hears: those it had when told are told.
void tellAppearanceChanged(NativeView& view) {
  view.viewDidChangeEffectiveAppearance();
  // The copied shared pointers also keep a subview alive when a sibling told before it removes it
  // from the tree.
  const std::vector<std::shared_ptr<NativeView>> subviews = view.subviews();
  for (const auto& subview : subviews) tellAppearanceChanged(*subview);
}

// The application's list of its windows; the process's, so the scheduler's.
struct ApplicationWindows {
  // Plain pointers that own nothing: each window adds itself in its constructor and erases itself
  // in its destructor.
  std::vector<Window*> list;
};

// Null when no scheduler is installed, so callers must check before using it.
std::vector<Window*>* applicationWindowList() {
  if (!base::Scheduler::isInstalled()) return nullptr;
  return &base::Scheduler::current().processShared<ApplicationWindows>().list;
}

}  // namespace

// The reference is to the live list, which changes as windows are made and destroyed. A caller
// that may cause either while iterating needs a copy of its own.
const std::vector<Window*>& applicationWindows() {
  static const std::vector<Window*> none;
  const auto* list = applicationWindowList();
  return list ? *list : none;
}

Window::Window(std::string kind, unsigned styleMask, base::Rect contentRect)
    : kind_(std::move(kind)), styleMask_(styleMask), frame_(frameRectFor(contentRect, styleMask)) {
  if (auto* windows = applicationWindowList()) windows->push_back(this);
  if (platform::Platform::isInstalled()) {
    // Kept so that later calls can tell whether the registry now installed is the one that gave
    // out `number_`. It stays unset for a window made with no platform installed.
    registry_ = &platform::Platform::current().ownWindows();
    number_ = registry_->addOwnWindow(this);
    appearanceWatch_ =
        platform::Platform::current().application().observeEffectiveAppearance([this] {
          // The local shared pointer keeps the content alive through the whole walk, even if a
          // view reacts by replacing the window's content view.
          if (const std::shared_ptr<NativeView> content = contentView_)
            tellAppearanceChanged(*content);
        });
  }
}

Window::~Window() {
  if (auto* windows = applicationWindowList()) std::erase(*windows, this);
  // The content view is shared and may outlive the window, so its pointer back to the window is
  // cleared here.
  if (contentView_) contentView_->setWindow(nullptr);
  // Only tell the registry that took us in, and only while it is installed.
  if (registry_ && platform::Platform::isInstalled() &&
      &platform::Platform::current().ownWindows() == registry_)
    registry_->removeOwnWindow(number_);
}

// The stored registry is compared by address before it is used, because the platform may have been
// removed or replaced since the window was made. Without a match the change stays local.
void Window::changed() {
  if (registry_ && platform::Platform::isInstalled() &&
      &platform::Platform::current().ownWindows() == registry_)
    registry_->ownWindowChanged(number_);
}

ColorScheme Window::effectiveColorScheme() const {
  return contentView_ ? contentView_->effectiveColorScheme() : NativeView::applicationColorScheme();
}

void Window::setTitle(std::string title) {
  title_ = std::move(title);
  changed();
}

// The second argument is ignored: the frame changes at once. The content is resized before the
// registry hears of the change, and setting an equal frame does nothing.
void Window::setFrame(base::Rect frame, bool) {
  if (frame == frame_) return;
  frame_ = frame;
  if (contentView_) contentView_->setFrame(contentLayoutRect());
  changed();
}

// In window coordinates, with the origin at the bottom left. The bar is limited to the frame's
// height, so a titled window shorter than its bar gets a content height of 0 and not a negative
// one.
base::Rect Window::contentLayoutRect() const {
  const double bar = isTitled() ? std::min(kTitleBarHeight, frame_.height()) : 0;
  return {0, 0, frame_.width(), frame_.height() - bar};
}

std::optional<base::Rect> Window::closeButtonFrame() const {
  // A window needs both the titled and the closable bit to have the button.
  if (!isTitled() || (styleMask_ & StyleMask::closable) == 0) return std::nullopt;
  // The first of the three lights, 12 points wide, centred in the bar.
  return base::Rect{8, frame_.height() - kTitleBarHeight / 2 - 6, 12, 12};
}

// Calls a copy of the handler, so the handler may replace `onClose` while it runs. The window must
// outlive that call, since `close()` follows; the handler has no way to veto it.
void Window::performClose() {
  if (auto handler = onClose) handler();
  close();
}

// Hides the window before telling the listeners, so they find it already invisible. It does not
// run `onClose` and does not destroy the window.
void Window::close() {
  orderOut();
  closing_.emit();
}

// Like the other plain setters here, this notifies the registry even when the value is the one
// already set; only `setFrame` compares first.
void Window::setLevel(int level) {
  level_ = level;
  changed();
}

void Window::setCollectionBehavior(std::uint64_t behavior) {
  collectionBehavior_ = behavior;
  changed();
}

void Window::setAlphaValue(double alpha) {
  alpha_ = alpha;
  changed();
}

void Window::setHasShadow(bool shadow) {
  hasShadow_ = shadow;
  changed();
}

void Window::setIgnoresMouseEvents(bool ignores) {
  ignoresMouseEvents_ = ignores;
  changed();
}

// The old content is detached first, and a null view simply leaves the window empty. The new one
// is taken out of any superview and given its frame and layer before it learns of its window, so
// it already has its size by then.
void Window::setContentView(std::shared_ptr<NativeView> view) {
  if (view == contentView_) return;
  if (contentView_) contentView_->setWindow(nullptr);
  contentView_ = std::move(view);
  if (!contentView_) return;
  contentView_->removeFromSuperview();
  contentView_->setFrame(contentLayoutRect());
  contentView_->syncLayer();
  contentView_->setWindow(this);
  // Content that sizes its window does so before anyone places the window.
  auto* hosting = dynamic_cast<HostingView*>(contentView_.get());
  // Laying the view out now lets its size limits take effect here, not at some later layout pass.
  if (hosting && (hosting->sizingOptions & (SizingOptions::minSize | SizingOptions::maxSize)))
    hosting->layoutSubtreeIfNeeded();
}

// Keeps the top left corner in place, so the window grows or shrinks at its bottom edge. An
// untitled window at y 100 with height 300 has its top at 400; given a content height of 200 it
// moves to y 200.
void Window::setContentSize(base::Size size) {
  const base::Rect content = frameRectFor({0, 0, size.width, size.height}, styleMask_);
  setFrame({frame_.minX(), frame_.maxY() - content.height(), content.width(), content.height()});
}

void Window::orderFront() {
  orderWindow(platform::WindowOrdering::above);
}

void Window::orderFrontRegardless() {
  orderWindow(platform::WindowOrdering::above);
}

void Window::orderOut() {
  orderWindow(platform::WindowOrdering::out);
}

// `visible_` must be set before the tracking areas are checked, because the crossing search reads
// it. Ordering the window out thus makes every area count as left, and the views get their exits
// without the pointer moving.
void Window::orderWindow(platform::WindowOrdering ordering, std::optional<int> relativeTo) {
  visible_ = ordering != platform::WindowOrdering::out;
  if (registry_ && platform::Platform::isInstalled() &&
      &platform::Platform::current().ownWindows() == registry_)
    registry_->orderOwnWindow(number_, ordering, relativeTo);
  // Views under a resting pointer learn of the change at once.
  updateTrackingAreas();
}

// --- Pointer ---

void Window::collectCrossings(base::Point screen, bool buttonHeld, std::vector<Crossing>& out) {
  // Stored even when there is no content, so that a later check can replay the location against
  // views added since.
  mouseLocation_ = screen;
  if (!contentView_) return;
  // In a window that is hidden, fully transparent or ignoring the mouse, no area counts as inside.
  // Areas entered earlier then produce exits.
  const bool live = visible_ && !ignoresMouseEvents_ && alpha_ > 0;
  const base::Point p = convertPointFromScreen(screen);
  std::function<void(NativeView&)> walk = [&](NativeView& v) {
    const bool shown = live && !v.isHiddenOrHasHiddenAncestor();
    for (TrackingArea& a : v.mutableTrackingAreas()) {
      const bool inside = shown && v.trackingRectInWindow(a).contains(p);
      if (buttonHeld && !(a.options & TrackingOptions::enabledDuringMouseDrag)) {
        // It sits the drag out, and keeps what it misses for the release.
        if (inside != a.insideDuringDrag.value_or(a.inside)) a.crossedDuringDrag = true;
        // `inside` keeps what the view was last told, while this keeps where the pointer really
        // was at the last move of the drag. Comparing with it notices each crossing of the edge.
        a.insideDuringDrag = inside;
        continue;
      }
      // Example: an area starts outside, and the pointer comes over it and leaves again with the
      // button held. At the release `inside` still equals the stored false, but the flag is set,
      // so an enter and a trailing exit are reported.
      const bool crossed = std::exchange(a.crossedDuringDrag, false);
      a.insideDuringDrag.reset();
      if (inside != a.inside) {
        out.push_back({&v, a.id, inside ? Crossing::enter : Crossing::exit});
      } else if (crossed && inside) {
        // The pointer left it during the drag and is back.
        out.push_back({&v, a.id, Crossing::exit});
        out.push_back({&v, a.id, Crossing::enter});
      } else if (crossed) {
        // The pointer came over it during the drag and went on.
        out.push_back({&v, a.id, Crossing::enter});
        out.push_back({&v, a.id, Crossing::exitAfterEntering});
      }
    }
    for (auto& s : v.subviews()) walk(*s);
  };
  walk(*contentView_);
}

// Works in two phases: crossings are gathered from all the windows first, and only then are views
// called. Callbacks may change the view tree, so the second phase uses weak view pointers and
// points converted beforehand, and no longer touches the windows.
void dispatchMouseMoved(const std::vector<Window*>& windows, base::Point screen) {
  struct Pending {
    std::weak_ptr<NativeView> view;
    std::uint64_t area;
    Window::Crossing::Kind kind;
    base::Point inWindow;
  };
  const bool buttonHeld = platform::Platform::isInstalled() &&
                          platform::Platform::current().events().pressedMouseButtons() != 0;
  std::vector<Pending> crossings;
  for (Window* w : windows) {
    std::vector<Window::Crossing> found;
    w->collectCrossings(screen, buttonHeld, found);
    for (auto& c : found)
      crossings.push_back(
          {c.view->weak_from_this(), c.area, c.kind, w->convertPointFromScreen(screen)});
  }
  // Every exit before any enter, and the exits of areas the pointer only
  // passed over during a drag last; each in the order found.
  for (const auto kind :
       {Window::Crossing::exit, Window::Crossing::enter, Window::Crossing::exitAfterEntering}) {
    const bool entering = kind == Window::Crossing::enter;
    for (auto& c : crossings) {
      if (c.kind != kind) continue;
      auto view = c.view.lock();
      if (!view) continue;
      for (TrackingArea& a : view->mutableTrackingAreas()) {
        // The area is looked up again by id because an earlier callback may have removed it. One
        // already in the state being reported is skipped, so a view does not hear the same enter
        // or exit twice.
        if (a.id != c.area || a.inside == entering) continue;
        a.inside = entering;
        // The callback may rebuild the view's tracking areas, which would invalidate `a`. Hence
        // the copy, the state change before the call and the `break` straight after it.
        const TrackingArea copy = a;
        MouseEvent e{c.inWindow};
        if (entering)
          view->mouseEntered(e, copy);
        else
          view->mouseExited(e, copy);
        break;
      }
    }
  }
}

void Window::mouseMoved(base::Point screen) {
  dispatchMouseMoved({this}, screen);
}

// Lets the views renew their areas first and then tests the last known pointer location against
// them, so a view that moved under a resting pointer gets its enter or exit.
void Window::updateTrackingAreas() {
  if (contentView_) {
    std::function<void(NativeView&)> walk = [&](NativeView& v) {
      v.updateTrackingAreas();
      for (auto& s : v.subviews()) walk(*s);
    };
    walk(*contentView_);
  }
  checkTrackingAreas();
}

void Window::checkTrackingAreas() {
  // A stored x of -1e8 or less counts as no location, and nothing is dispatched for it.
  if (mouseLocation_.x > -1e8) mouseMoved(mouseLocation_);
}

// Returns whether the window took the press. It is refused when the window is hidden or ignores
// the mouse, when no view is hit, or when the application is inactive and the hit view does not
// accept a first click.
bool Window::mouseDown(base::Point screen, MouseButton button, bool applicationIsActive,
                       std::uint64_t modifierFlags) {
  mouseLocation_ = screen;
  if (!visible_ || ignoresMouseEvents_ || !contentView_) return false;
  const base::Point p = convertPointFromScreen(screen);
  // The title bar takes its own clicks.
  if (isTitled() && p.y >= contentLayoutRect().maxY()) {
    // The target is 2 points larger than the button on each side: the button spans x 8 to 20, the
    // clickable area 6 to 22. Other presses in the bar are taken without effect.
    if (const auto close = closeButtonFrame();
        close && button == MouseButton::left && close->insetBy(-2, -2).contains(p))
      performClose();
    return true;
  }
  // Hit testing reads the views' frames, so pending layout has to be done first.
  contentView_->layoutSubtreeIfNeeded();
  NativeView* hit = contentView_->hitTest(p);
  if (!hit) return false;
  const MouseEvent e{p, button, 1, modifierFlags};
  if (!applicationIsActive && !hit->acceptsFirstMouse(e)) return false;
  if (button == MouseButton::right) {
    hit->rightMouseDown(e);
  } else {
    // Drags and the release go to this view wherever the pointer is by then. The shared pointer
    // keeps it alive until then, and it is set before the call so that it is in place while the
    // view handles the press.
    pressed_ = hit->shared_from_this();
    hit->mouseDown(e);
  }
  return true;
}

void Window::mouseUp(base::Point screen, MouseButton button) {
  mouseLocation_ = screen;
  if (button != MouseButton::left) return;
  // Cleared before the call, so the view finds no press pending while it handles the release. The
  // local pointer keeps it alive meanwhile.
  if (auto view = std::exchange(pressed_, nullptr))
    view->mouseUp(MouseEvent{convertPointFromScreen(screen), button, 1});
}

void Window::mouseDragged(base::Point screen) {
  mouseLocation_ = screen;
  if (pressed_) pressed_->mouseDragged(MouseEvent{convertPointFromScreen(screen)});
}

// The release is sent even when the press was refused; a refused press records no view, so it adds
// no receiver for that release.
bool Window::click(base::Point screen, bool applicationIsActive, std::uint64_t modifierFlags) {
  const bool taken = mouseDown(screen, MouseButton::left, applicationIsActive, modifierFlags);
  mouseUp(screen, MouseButton::left);
  return taken;
}

bool Window::rightClick(base::Point screen, bool applicationIsActive) {
  return mouseDown(screen, MouseButton::right, applicationIsActive);
}

// --- Drag and drop ---

namespace {
// Climbs from the view hit, itself included, to the nearest hosting view, so a native view
// embedded in one still leads to its host. `local` is written only when a host is found.
HostingView* hostAt(const std::shared_ptr<NativeView>& content, base::Point inWindow,
                    base::Point& local) {
  if (!content) return nullptr;
  content->layoutSubtreeIfNeeded();
  for (NativeView* v = content->hitTest(inWindow); v; v = v->superview()) {
    if (auto* host = dynamic_cast<HostingView*>(v)) {
      local = host->convertFromWindow(inWindow);
      return host;
    }
  }
  return nullptr;
}
}  // namespace

std::optional<DragItem> Window::dragItemAt(base::Point screen) {
  if (!visible_ || ignoresMouseEvents_) return std::nullopt;
  base::Point local;
  HostingView* host = hostAt(contentView_, convertPointFromScreen(screen), local);
  return host ? host->dragItemAt(local) : std::nullopt;
}

std::optional<Window::DragSource> Window::dragSourceAt(base::Point screen) {
  if (!visible_ || ignoresMouseEvents_) return std::nullopt;
  base::Point local;
  HostingView* host = hostAt(contentView_, convertPointFromScreen(screen), local);
  if (!host) return std::nullopt;
  auto offer = host->dragOfferAt(local);
  if (!offer) return std::nullopt;
  // The source holds the host by shared pointer, so the host stays alive while the source is kept.
  // The item's frame is given in screen coordinates.
  return DragSource{std::static_pointer_cast<HostingView>(host->shared_from_this()),
                    std::move(offer->item), host->convertToScreen(offer->frame),
                    std::move(offer->picture)};
}

std::optional<DropOperation> Window::draggingUpdated(base::Point screen, const DragItem& item) {
  base::Point local;
  HostingView* host = visible_ && !ignoresMouseEvents_
                          ? hostAt(contentView_, convertPointFromScreen(screen), local)
                          : nullptr;
  // The previous host hears its exit before the new one hears the move. The casts to HostingView
  // are valid because `dragTarget_` is set only here, from a hosting view; being weak, it lets a
  // host disappear in the middle of a drag.
  auto previous = dragTarget_.lock();
  if (previous && previous.get() != host)
    static_cast<HostingView*>(previous.get())->dragExited(item);
  if (!host) {
    dragTarget_.reset();
    return std::nullopt;
  }
  dragTarget_ = host->weak_from_this();
  return host->dragMoved(local, item);
}

void Window::draggingExited(const DragItem& item) {
  if (auto previous = dragTarget_.lock())
    static_cast<HostingView*>(previous.get())->dragExited(item);
  dragTarget_.reset();
}

bool Window::performDragOperation(base::Point screen, const DragItem& item) {
  base::Point local;
  HostingView* host = visible_ && !ignoresMouseEvents_
                          ? hostAt(contentView_, convertPointFromScreen(screen), local)
                          : nullptr;
  // The target is forgotten before the drop runs, and no exit is sent to it: the drop itself ends
  // the drag for that host.
  dragTarget_.reset();
  return host && host->performDrop(local, item);
}

// --- Finding and dumping ---

std::optional<AccessibleElement> Window::findAccessible(std::string_view query) const {
  if (!visible_ || !contentView_) return std::nullopt;
  contentView_->layoutSubtreeIfNeeded();
  std::optional<AccessibleElement> found;
  std::function<bool(const NativeView&)> walk = [&](const NativeView& v) {
    // A hidden view hides its whole subtree from the search.
    if (v.isHidden()) return false;
    if ((!v.accessibilityLabel.empty() && v.accessibilityLabel == query) ||
        (!v.accessibilityIdentifier.empty() && v.accessibilityIdentifier == query)) {
      // The search goes depth first and stops at the first match: a view's own label or
      // identifier, then the content it draws itself, then its subviews. An empty query matches no
      // view's own label or identifier, as empty ones are passed over.
      found = AccessibleElement{v.kind(), v.accessibilityLabel, v.accessibilityIdentifier,
                                v.convertToScreen(v.bounds())};
      return true;
    }
    AccessibleElement e;
    if (v.findAccessibleContent(query, e)) {
      // The view reports the frame in its own coordinates; callers expect it on the screen.
      e.screenFrame = v.convertToScreen(e.screenFrame);
      found = e;
      return true;
    }
    for (auto& s : v.subviews())
      if (walk(*s)) return true;
    return false;
  };
  walk(*contentView_);
  return found;
}

// The order of `windows` decides when several of them hold a match.
std::optional<AccessibleElement> findAccessible(const std::vector<const Window*>& windows,
                                                std::string_view query) {
  for (const Window* w : windows)
    if (auto e = w->findAccessible(query)) return e;
  return std::nullopt;
}

std::string Window::layoutDump() const {
  std::string out = "Window \"" + kind_ + "\" " + formatRect(frame_) +
                    " level=" + std::to_string(level_) + (visible_ ? "" : " hidden") + "\n";
  if (!contentView_) return out;
  contentView_->layoutSubtreeIfNeeded();
  std::function<void(const NativeView&, int)> walk = [&](const NativeView& v, int depth) {
    // Two spaces per level, with the content view at level 1. Unlike the accessibility search, the
    // dump goes on into hidden views and marks them.
    out += std::string(2 * depth, ' ') + v.kind() + " " + formatRect(v.frame());
    v.describe(out);
    if (const auto& clip = v.clipInSuperview()) out += " clip=" + formatRect(*clip);
    if (v.isHidden()) out += " hidden";
    if (v.alphaValue() < 1) out += " alpha=" + formatNumber(v.alphaValue());
    if (!v.accessibilityLabel.empty()) out += " label=\"" + v.accessibilityLabel + "\"";
    if (!v.accessibilityIdentifier.empty()) out += " id=\"" + v.accessibilityIdentifier + "\"";
    out += "\n";
    v.dumpContent(out, depth + 1);
    for (auto& s : v.subviews()) walk(*s, depth + 1);
  };
  walk(*contentView_, 1);
  return out;
}

bool Window::performKeyEquivalent(std::uint16_t keyCode, std::uint64_t modifierFlags) {
  // A hidden window leaves the key unhandled, as does one without a handler.
  if (!visible_ || !onKeyEquivalent) return false;
  // A copy: the handler may close the window and replace its own handler.
  const auto handler = onKeyEquivalent;
  return handler(keyCode, modifierFlags);
}

// A snapshot by value: later changes to the window do not reach a state already handed out.
platform::OwnWindowState Window::ownWindowState() const {
  platform::OwnWindowState s;
  s.kind = kind_;
  s.title = title_;
  s.frame = frame_;
  s.level = level_;
  s.visible = visible_;
  s.alpha = alpha_;
  s.ignoresMouseEvents = ignoresMouseEvents_;
  s.hasShadow = hasShadow_;
  s.canBecomeKey = canBecomeKeyWindow();
  s.collectionBehavior = collectionBehavior_;
  return s;
}

}  // namespace ui
