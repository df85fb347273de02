#pragma once
// The stack panel of a favourite folder. For now it only offers what the
// bars call: closing it, and which folder it shows (none while closed).

#include <optional>
#include <string>

namespace strandle {

class DockStore;

class StackController {
 public:
  explicit StackController(DockStore& store) : store_(store) {}
  StackController(const StackController&) = delete;
  StackController& operator=(const StackController&) = delete;

  // Orders the stack panel out; nothing while none is open.
  void close() { model.stack.reset(); }

  struct Model {
    // The path of the folder the stack panel shows.
    std::optional<std::string> stack;
  };
  Model model;

 private:
  [[maybe_unused]] DockStore& store_;
};

}  // namespace strandle
