#pragma once
// Keeps the Mac awake on the user's request, in two independent modes, each
// for a chosen number of minutes or until turned off:
//
// - idle: a display-sleep assertion ("Strandle keeps the Mac awake"), made
//   anew at every 4.0 s tick with an 8.0 s time-out, so that it lapses by
//   itself soon after the program stops renewing it;
// - lid: system sleep switched off altogether with "pmset disablesleep",
//   run through "sudo -n" in the background. That works only with the
//   sudoers grant another application installs in "/etc/sudoers.d"; without
//   the grant file the mode does not start, and when sudo still refuses,
//   the mode turns itself off again. On battery the lid mode also ends once
//   the charge falls to the battery floor.
//
// Both modes and the floor live in the user defaults, so a timed mode that
// outlives a restart still ends at its time and a running lid mode is
// applied again at start-up. The ticker runs only while a mode is on. Main
// thread only; the pmset children run one at a time, in the order asked, on
// a queue of their own, so that the last request decides whether the Mac may
// sleep.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/dispatch.h"
#include "base/observable.h"
#include "base/run_loop.h"
#include "base/time.h"
#include "base/weak.h"
#include "platform/plist.h"
#include "platform/power.h"

namespace strandle {

class KeepAwake {
 public:
  // The latest end a mode can have: the year 4001, the platform's distant
  // future. Earlier than this a date converts to a calendar time everywhere.
  static constexpr base::Date kLatestEnd{63113904000.0};

  struct Mode {
    bool isOn = false;
    // The length last chosen, in minutes; 0 means until turned off.
    std::int64_t minutes = 0;
    std::optional<base::Date> startDate;
    std::optional<base::Date> endDate;

    // The same mode turned off: the length stays, the dates go.
    Mode off() const { return {false, minutes, std::nullopt, std::nullopt}; }
    // On from `now` for `minutes` (no end for 0 or less), ending at the
    // latest at `kLatestEnd`.
    static Mode on(std::int64_t minutes, base::Date now);

    // The stored record: compact JSON with "isOn", "minutes" and the dates
    // as seconds since 2001 when present.
    platform::PlistData encoded() const;
    // Absent when the bytes are no such record.
    static std::optional<Mode> decoded(const platform::PlistData& bytes);

    friend bool operator==(const Mode&, const Mode&) = default;
  };

  static constexpr const char* kIdleKey = "keepAwakeIdle";
  static constexpr const char* kLidKey = "keepAwakeLid";
  static constexpr const char* kIdleMinutesKey = "keepAwakeIdleMinutes";
  static constexpr const char* kLidMinutesKey = "keepAwakeLidMinutes";
  static constexpr const char* kBatteryFloorKey = "keepAwakeBatteryFloor";
  // Installed by the helper that grants pmset without a password.
  static constexpr const char* kSudoersGrantPath = "/etc/sudoers.d/wakewell-disablesleep";
  static constexpr const char* kAssertionName = "Strandle keeps the Mac awake";
  static constexpr base::Seconds kTickInterval{4.0};
  static constexpr base::Seconds kAssertionTimeout{8.0};
  static constexpr std::int64_t kDefaultBatteryFloor = 20;
  static constexpr std::int64_t kLowestBatteryFloor = 5;
  static constexpr std::int64_t kHighestBatteryFloor = 50;
  // How long a quit waits for a pmset run under way to end, and then again
  // for its own request to run: far longer than pmset ever takes (well
  // under a second), short enough that a run that never ends cannot keep
  // the program from ending.
  static constexpr base::Seconds kQuitWait{30.0};

  // Restores the modes and the floor, applies a restored lid mode again and
  // runs the first refresh.
  KeepAwake();
  ~KeepAwake();
  KeepAwake(const KeepAwake&) = delete;
  KeepAwake& operator=(const KeepAwake&) = delete;

  // Observed by the bar's tile and the panel; every assignment is saved.
  base::Observable<Mode> idle;
  base::Observable<Mode> lid;
  // Charge, in percent, at or below which the lid mode ends on battery.
  // Every assignment is saved; callers keep it within 5...50.
  base::Observable<std::int64_t> batteryFloor;

  // Turns the idle mode on, or starts it again from now with the new length.
  void startIdle(std::int64_t minutes);
  void stopIdle();
  // Turns the lid mode on, or starts its time again from now; does nothing
  // without the sudoers grant file.
  void startLid(std::int64_t minutes);
  // Turns the lid mode off and switches system sleep back on.
  void stopLid();

  // At quit, after stopLid(): blocks until the last pmset request made has
  // run to its end, so that the process does not end before sleep is
  // switched back on. The requests made before it that have not started are
  // dropped: the last one decides. A run under way is waited for first (two
  // children at once would leave the Mac to whichever ends last), at most
  // kQuitWait; the last request then runs on the queue, or, when that run has
  // not ended by then, beside it, launched from here; and it is waited for,
  // at most kQuitWait again. A child still running when the program ends is
  // not ended with it: it goes on to its end by itself, so a request launched
  // still switches sleep back on; only a run that outlasts the first wait and
  // later still switches sleep off could undo it. True when the last request
  // ran to its end, at once when none is waiting or running.
  bool finishRequests();

  // The charge of the first power source that reports one, whatever it runs on.
  std::optional<std::int64_t> batteryLevel() const;
  // Whether the sudoers grant file is installed.
  static bool hasSudoersGrant();

  // The display-sleep assertion held now, and whether the ticker runs.
  std::optional<platform::IOPMAssertionID> assertion() const { return assertion_; }
  bool isTicking() const { return ticker_.has_value(); }

 private:
  void refresh();
  void updateTicker();
  void setDisableSleep(bool on);
  std::optional<std::int64_t> batteryChargeOnBattery() const;
  void releaseAssertion();
  static std::optional<Mode> loadMode(const char* key);
  static void saveMode(const Mode& mode, const char* key);

  struct PmsetRequests;

  std::optional<platform::IOPMAssertionID> assertion_;
  std::optional<base::Timer> ticker_;
  base::DispatchQueue pmsetQueue_;
  // Shared with the queue's blocks, which may outlive the model.
  std::shared_ptr<PmsetRequests> requests_;
  base::WeakPtrFactory<KeepAwake> weak_{this};
};

}  // namespace strandle
