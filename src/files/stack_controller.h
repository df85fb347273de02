#pragma once
// The stack panel of a favourite folder. For now it only offers what the
// bars call: closing it, and which folder it shows (none while closed).

#include <optional>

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

  StackModel model;

 private:
  [[maybe_unused]] DockStore& store_;
};

}  // namespace strandle
