#pragma once
// The stack panel of a favourite folder. For now it only offers what the
// bars call: closing it, and which folder it shows (none while closed).

#include <optional>

#include "base/geometry.h"
#include "base/observable.h"
#include "files/stack_item.h"

namespace strandle {

class DockStore;

// The observable state of the stack panel.
struct StackModel {
  // The folder whose stack panel is open; none while none is.
  base::Observable<std::optional<StackItem>> stack;
};

class StackController {
 public:
  explicit StackController(DockStore& store) : store_(store) {}
  StackController(const StackController&) = delete;
  StackController& operator=(const StackController&) = delete;

  // Orders the stack panel out; nothing while none is open.
  void close() { model.stack.set(std::nullopt); }
  // Opens the folder's stack panel above `anchor` (screen coordinates), or
  // closes it when it shows this folder already.
  void toggle(const StackItem& stack, base::Rect /*anchor*/) {
    if (model.stack.get() && model.stack.get()->id() == stack.id())
      close();
    else
      model.stack.set(stack);
  }

  StackModel model;

 private:
  [[maybe_unused]] DockStore& store_;
};

}  // namespace strandle
