/*
 * Keeps one stack open at a time: a value in model.stack means open, none means closed. A toggle
 * fills the model, lists the folder, presents the panel and installs the click monitors; closing
 * hides the panel, empties the value and removes the monitors, while the panel object stays for
 * the next opening. A changed order or layout goes both to the store and to the model's own copy
 * of the item, since the open view reads that copy.
 */
#include "stacks/stack_controller.h"

#include "base/main_thread.h"
#include "model/dock_store.h"
#include "panelkit/floating_panel.h"
#include "platform/application.h"
#include "platform/platform.h"
#include "platform/workspace.h"
#include "stacks/stack_view.h"

namespace strandle {

std::shared_ptr<StackController> StackController::make(std::shared_ptr<DockStore> store) {
  return base::makeMainThreadShared<StackController>(Making{}, std::move(store));
}

StackController::StackController(Making, std::shared_ptr<DockStore> store)
    : store_(std::move(store)) {}

// Defined here, where FloatingPanel is a complete type; the header only declares it.
StackController::~StackController() = default;

const platform::Calendar& StackController::rowDates() {
  if (!rowDates_) rowDates_ = platform::Calendar::current();
  return *rowDates_;
}

void StackController::toggle(const StackItem& stack, base::Rect anchor) {
  expectMainThread("StackController::toggle");
  const std::string path = stack.url.path();
  if (model.stack.get() && model.stack.get()->url.path() == path) return close();
  // The mouse-down that closed this very stack is followed by the tile's
  // click: that click must not open it again.
  if (closedByClick_ && closedByClick_->first == path &&
      base::Date::now().timeIntervalSince(closedByClick_->second) < kReopenGuard)
    return;
  // Set before show(), which lists whatever stack the model holds.
  model.stack.set(stack);
  anchor_ = anchor;
  show();
  installMonitors();
}

void StackController::show() {
  const auto& stack = model.stack.get();
  model.sections.set(stack ? stackSections(*stack) : std::vector<StackSection>{});
  // The view uses this number as the scroll view's identity, so raising it starts the list at the
  // top; reload() leaves it alone.
  model.scrollID.set(model.scrollID.get() + 1);
  present();
}

void StackController::present() {
  if (!panel_) {
    panel_ = base::makeMainThreadUnique<FloatingPanel>("stack", [this] {
      return StackView{model, *this}.body();
    });
    panel_->onScreenLost = [this] { close(); };
  }
  panel_->hosting().invalidate();
  panel_->present(anchor_);
}

void StackController::installMonitors() {
  const auto weak = weakFactory_.weak();
  closer_.install(
      {[weak] {
         // This callback gets no event and closes without noting the time; the one below, which
         // sees the event, leaves the note that toggle() checks.
         auto* self = weak.get();
         if (self && expectMainThread("stack click monitor")) self->close();
       },
       [weak](const platform::Event& e) {
         auto* self = weak.get();
         if (!self || !expectMainThread("stack click monitor")) return;
         if (!OutsideClickCloser::isIn(self->panel_.get(), e) && !self->isModalOrQuickLook(e) &&
             self->model.stack.get()) {
           // Noted before close(), which empties model.stack and with it the path.
           self->closedByClick_ = std::pair{self->model.stack.get()->url.path(), base::Date::now()};
           self->close();
         }
       }});
}

bool StackController::isModalOrQuickLook(const platform::Event& event) const {
  // Alerts of the file menu, any other modal window of the program, and the
  // Quick Look panel the file menu opened all work over the open stack.
  auto& app = platform::Platform::current().application();
  // A depth and not a flag, so that ending an inner alert does not end the protection of an outer
  // one. While it is above zero, a click in any of the program's windows spares the stack.
  if (modalDepth_ > 0 || app.hasModalWindow()) return true;
  return event.windowNumber &&
         app.systemPanel(*event.windowNumber) == platform::SystemPanel::quickLook;
}

void StackController::close() {
  if (panel_) panel_->orderOut();
  model.stack.set(std::nullopt);
  closer_.remove();
}

void StackController::reload() {
  const auto& stack = model.stack.get();
  if (!stack) return;
  model.sections.set(stackSections(*stack));
  present();
}

void StackController::setArrangement(StackArrangement arrangement) {
  const auto current = model.stack.get();
  if (!current || current->arrangement == arrangement) return;
  StackItem changed = *current;
  changed.arrangement = arrangement;
  store_->updateStacks(current->url, [arrangement](StackItem& s) { s.arrangement = arrangement; });
  model.stack.set(changed);
  show();
}

// A layout does not change which files are listed or their order, so the sections stay and only
// the scroll position starts over.
void StackController::setLayout(StackLayout layout) {
  const auto current = model.stack.get();
  if (!current || current->layout == layout) return;
  StackItem changed = *current;
  changed.layout = layout;
  store_->updateStacks(current->url, [layout](StackItem& s) { s.layout = layout; });
  model.stack.set(changed);
  model.scrollID.set(model.scrollID.get() + 1);
  present();
}

void StackController::open() {
  // A copy, because close() empties the model before the folder's URL is used.
  const auto current = model.stack.get();
  if (!current) return;
  close();
  platform::Platform::current().workspace().openURL(current->url.absoluteString);
}

}  // namespace strandle
