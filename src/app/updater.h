#pragma once
// Update checks. Made inert with the other controllers and started last at
// start-up; for now starting only marks it started, and the update
// framework's controller and the reminder notification come with it.

namespace strandle {

class Updater {
 public:
  Updater() = default;
  Updater(const Updater&) = delete;
  Updater& operator=(const Updater&) = delete;

  void start() { started_ = true; }
  bool isStarted() const { return started_; }

 private:
  bool started_ = false;
};

}  // namespace strandle
