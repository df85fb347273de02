#pragma once
// Keeps the Mac awake while idle or with the lid closed. For now it offers
// the two calls made at termination, which turn each mode off when it is on.

namespace strandle {

class KeepAwake {
 public:
  KeepAwake() = default;
  KeepAwake(const KeepAwake&) = delete;
  KeepAwake& operator=(const KeepAwake&) = delete;

  bool idleOn = false;
  bool lidOn = false;

  void stopIdle();
  void stopLid();
};

}  // namespace strandle
