#pragma once
// Keeps the Mac awake while idle or with the lid closed, each mode for a
// chosen time or until turned off. For now it holds the two modes that the
// bar's tool button shows and the two calls made at termination, which turn
// each mode off; the power assertions, pmset and the stored modes come with
// the tool itself.

#include <cstdint>
#include <optional>

#include "base/observable.h"
#include "base/time.h"

namespace strandle {

class KeepAwake {
 public:
  struct Mode {
    bool isOn = false;
    // The length last chosen, in minutes; 0 means until turned off.
    std::int64_t minutes = 0;
    std::optional<base::Date> startDate;
    std::optional<base::Date> endDate;

    // The same mode turned off: the length stays, the dates go.
    Mode off() const { return {false, minutes, std::nullopt, std::nullopt}; }
    friend bool operator==(const Mode&, const Mode&) = default;
  };

  KeepAwake() = default;
  KeepAwake(const KeepAwake&) = delete;
  KeepAwake& operator=(const KeepAwake&) = delete;

  base::Observable<Mode> idle;
  base::Observable<Mode> lid;

  void stopIdle();
  void stopLid();
};

}  // namespace strandle
