#pragma once
// The stack panel of a favourite folder. For now it only offers what the
// bars call: closing it.

namespace strandle {

class DockStore;

class StackController {
 public:
  explicit StackController(DockStore& store) : store_(store) {}
  StackController(const StackController&) = delete;
  StackController& operator=(const StackController&) = delete;

  // Orders the stack panel out; nothing while none is open.
  void close() {}

 private:
  [[maybe_unused]] DockStore& store_;
};

}  // namespace strandle
