#include "tools/keep_awake.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/lock.h"
#include "base/scheduler.h"
#include "platform/files.h"
#include "platform/json_reading.h"
#include "platform/json_text.h"
#include "platform/platform.h"
#include "platform/preferences.h"
#include "platform/processes.h"

namespace strandle {

namespace {

platform::UserDefaults defaults() {
  return platform::UserDefaults::standard();
}

// The integer stored under `key`; a real counts only when it is whole (a
// number written as 45.0 is 45). Text and Booleans are no integers.
std::optional<std::int64_t> storedInteger(const char* key) {
  const auto value = defaults().object(key);
  if (!value) return std::nullopt;
  if (value->isInteger()) return value->integer();
  if (!value->isReal()) return std::nullopt;
  const double real = *value->real();
  if (!std::isfinite(real) || std::trunc(real) != real || std::abs(real) > 0x1p53)
    return std::nullopt;
  return static_cast<std::int64_t>(real);
}

// A restored mode: the stored record, else an off mode of the stored length.
KeepAwake::Mode restoredMode(std::optional<KeepAwake::Mode> stored, const char* minutesKey) {
  if (stored) return *stored;
  return {false, storedInteger(minutesKey).value_or(0), std::nullopt, std::nullopt};
}

std::int64_t restoredFloor() {
  return std::clamp(
      storedInteger(KeepAwake::kBatteryFloorKey).value_or(KeepAwake::kDefaultBatteryFloor),
      KeepAwake::kLowestBatteryFloor, KeepAwake::kHighestBatteryFloor);
}

// The first power source whose description carries an integer charge and,
// with `onBatteryOnly`, runs on battery power: its charge.
std::optional<std::int64_t> firstCharge(bool onBatteryOnly) {
  auto& power = platform::Platform::current().power();
  const auto info = power.copyPowerSourcesInfo();
  if (!info) return std::nullopt;
  const auto list = power.copyPowerSourcesList(*info);
  if (!list || !list->array()) return std::nullopt;
  for (const auto& source : *list->array()) {
    const auto description = power.powerSourceDescription(*info, source);
    if (!description || !description->dict()) continue;
    const platform::PlistValue* capacity = description->find(platform::pm::kCurrentCapacityKey);
    if (!capacity || !capacity->isInteger()) continue;
    if (onBatteryOnly) {
      const platform::PlistValue* state = description->find(platform::pm::kPowerSourceStateKey);
      if (!state || !state->isString() || *state->string() != platform::pm::kBatteryPowerValue)
        continue;
    }
    return capacity->integer();
  }
  return std::nullopt;
}

std::vector<std::string> pmsetArguments(bool on) {
  return {"/usr/bin/sudo", "-n", "/usr/bin/pmset", "-a", "disablesleep", on ? "1" : "0"};
}

}  // namespace

// The pmset requests as the queue runs them and a quit waits for them,
// numbered from 1 in the order made.
struct KeepAwake::PmsetRequests {
  // The last request made and what it asks (main thread).
  std::uint64_t made = 0;
  bool lastIsOn = false;
  // What the queue has done: the last request it took up (started, or
  // dropped), and the last that ended (ran to its end, or was dropped).
  std::uint64_t takenUp = 0;
  std::uint64_t ended = 0;
  // Requests numbered below this are dropped when the queue takes them up.
  std::uint64_t dropBelow = 0;
  base::UnfairLock lock;

  // The queue takes request `n` up: false when it is dropped.
  bool takeUp(std::uint64_t n) {
    return lock.withLock([&] {
      takenUp = n;
      if (n >= dropBelow) return true;
      ended = n;
      return false;
    });
  }
  void end(std::uint64_t n) {
    lock.withLock([&] { ended = std::max(ended, n); });
  }
};

// --- Mode ---

KeepAwake::Mode KeepAwake::Mode::on(std::int64_t minutes, base::Date now) {
  Mode m{true, minutes, now, std::nullopt};
  if (minutes > 0) {
    // A stored length may be any integer: the end is never later than the
    // latest date there is, so that it stays a date every reader can show.
    const double longest = std::max(0.0, kLatestEnd.sinceReferenceDate - now.sinceReferenceDate);
    m.endDate = now.adding(base::Seconds(std::min(static_cast<double>(minutes) * 60.0, longest)));
  }
  return m;
}

platform::PlistData KeepAwake::Mode::encoded() const {
  nlohmann::ordered_json j;
  j["isOn"] = isOn;
  j["minutes"] = minutes;
  if (startDate) j["startDate"] = startDate->sinceReferenceDate;
  if (endDate) j["endDate"] = endDate->sinceReferenceDate;
  const std::string text = platform::jsonText(j);
  return platform::PlistData(text.begin(), text.end());
}

std::optional<KeepAwake::Mode> KeepAwake::Mode::decoded(const platform::PlistData& bytes) {
  const auto read = platform::readJSON(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!read || !read->is_object()) return std::nullopt;
  const nlohmann::json& j = *read;
  const auto isOn = j.find("isOn");
  const auto minutes = j.find("minutes");
  if (isOn == j.end() || !isOn->is_boolean()) return std::nullopt;
  if (minutes == j.end() || !minutes->is_number_integer()) return std::nullopt;
  // A number the record's integer cannot hold is no record.
  if (minutes->is_number_unsigned() &&
      minutes->get<std::uint64_t>() >
          static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    return std::nullopt;
  Mode m;
  m.isOn = isOn->get<bool>();
  m.minutes = minutes->get<std::int64_t>();
  // A date that is there must be a number; null counts as absent.
  for (auto [key, date] : {std::pair{"startDate", &m.startDate}, {"endDate", &m.endDate}}) {
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) continue;
    if (!it->is_number()) return std::nullopt;
    *date = base::Date{it->get<double>()};
  }
  return m;
}

// --- Start-up ---

KeepAwake::KeepAwake()
    : idle(restoredMode(loadMode(kIdleKey), kIdleMinutesKey),
           [](const Mode& m) { saveMode(m, kIdleKey); }),
      lid(restoredMode(loadMode(kLidKey), kLidMinutesKey),
          [](const Mode& m) { saveMode(m, kLidKey); }),
      batteryFloor(restoredFloor(),
                   [](const std::int64_t& floor) { defaults().set(kBatteryFloorKey, floor); }),
      pmsetQueue_("KeepAwake.pmset", base::QoS::userInitiated),
      requests_(std::make_shared<PmsetRequests>()) {
  // A lid mode that ran when the program ended is applied again without
  // looking for the grant: a failed switch turns it off.
  if (lid->isOn) setDisableSleep(true);
  updateTicker();
  refresh();
}

KeepAwake::~KeepAwake() {
  // The process's assertions end with it.
  releaseAssertion();
}

// --- Operations ---

void KeepAwake::startIdle(std::int64_t minutes) {
  Mode chosen = idle.get();
  chosen.minutes = minutes;
  idle.set(chosen);
  defaults().set(kIdleMinutesKey, minutes);
  idle.set(Mode::on(minutes, base::Date::now()));
  updateTicker();
  refresh();
}

void KeepAwake::stopIdle() {
  if (!idle->isOn) return;
  idle.set(idle->off());
  releaseAssertion();
  updateTicker();
}

void KeepAwake::startLid(std::int64_t minutes) {
  if (!hasSudoersGrant()) return;
  Mode chosen = lid.get();
  chosen.minutes = minutes;
  lid.set(chosen);
  defaults().set(kLidMinutesKey, minutes);
  const bool wasOn = lid->isOn;
  lid.set(Mode::on(minutes, base::Date::now()));
  updateTicker();
  // Sleep is already off while the mode runs: a restart only moves its end.
  if (!wasOn) setDisableSleep(true);
}

void KeepAwake::stopLid() {
  if (!lid->isOn) return;
  lid.set(lid->off());
  setDisableSleep(false);
  updateTicker();
}

bool KeepAwake::finishRequests() {
  auto& scheduler = base::Scheduler::current();
  const std::shared_ptr<PmsetRequests> requests = requests_;
  const auto [last, isOn] = requests->lock.withLock([&] {
    // The requests before the last that have not started need no run.
    requests->dropBelow = requests->made;
    return std::pair{requests->made, requests->lastIsOn};
  });
  const auto read = [requests](std::uint64_t PmsetRequests::*field) {
    return requests->lock.withLock([&] { return requests.get()->*field; });
  };
  const auto waitFor = [&](std::uint64_t PmsetRequests::*field) {
    return scheduler.blockCurrentUntil([&] { return read(field) >= last; },
                                       scheduler.now() + kQuitWait);
  };
  // The run under way ends first; the queue then takes the last request up.
  waitFor(&PmsetRequests::takenUp);
  // A run that has not ended holds the queue: the last request leaves it and
  // runs beside that run, so that it is launched before the program ends.
  const bool leftQueue = requests->lock.withLock([&] {
    if (requests->takenUp >= last) return false;
    requests->dropBelow = last + 1;
    return true;
  });
  if (!leftQueue) return waitFor(&PmsetRequests::ended);
  const auto ranBeside = std::make_shared<base::Locked<bool>>();
  platform::Platform::current().processes().run(
      pmsetArguments(isOn), [ranBeside](const platform::ChildResult&) {
        ranBeside->withLock([](bool& ran) { ran = true; });
      });
  return scheduler.blockCurrentUntil(
      [&] { return ranBeside->withLock([](bool& ran) { return ran; }); },
      scheduler.now() + kQuitWait);
}

std::optional<std::int64_t> KeepAwake::batteryLevel() const {
  return firstCharge(false);
}

bool KeepAwake::hasSudoersGrant() {
  return platform::Platform::current().fileSystem().fileExists(kSudoersGrantPath);
}

// --- The refresh cycle ---

void KeepAwake::refresh() {
  const base::Date now = base::Date::now();
  if (idle->endDate && now >= *idle->endDate) stopIdle();
  if (lid->endDate && now >= *lid->endDate) stopLid();
  if (lid->isOn) {
    if (const auto charge = batteryChargeOnBattery(); charge && batteryFloor.get() >= *charge)
      stopLid();
  }
  if (idle->isOn) {
    releaseAssertion();
    platform::AssertionDescription description;
    description.type = platform::pm::kAssertionTypePreventUserIdleDisplaySleep;
    description.name = kAssertionName;
    description.timeout = kAssertionTimeout.count();
    const auto result = platform::Platform::current().power().createAssertion(description);
    if (result.ok()) assertion_ = result.id;
  }
}

void KeepAwake::updateTicker() {
  const bool anyOn = idle->isOn || lid->isOn;
  if (anyOn && !ticker_) {
    ticker_ = base::RunLoop::main().scheduledTimer(kTickInterval, true, [self = weak_.weak()] {
      if (KeepAwake* k = self.get()) k->refresh();
    });
  } else if (!anyOn && ticker_) {
    ticker_->invalidate();
    ticker_.reset();
  }
}

void KeepAwake::releaseAssertion() {
  if (!assertion_) return;
  platform::Platform::current().power().releaseAssertion(*assertion_);
  assertion_.reset();
}

// Runs on the pmset queue: one child at a time, in the order asked, so the
// last request decides whether the Mac may sleep.
void KeepAwake::setDisableSleep(bool on) {
  const std::uint64_t number = requests_->lock.withLock([&] {
    requests_->lastIsOn = on;
    return ++requests_->made;
  });
  pmsetQueue_.async([on, number, requests = requests_, self = weak_.weak()] {
    // Dropped at a quit: a later request decides.
    if (!requests->takeUp(number)) return;
    const platform::ChildResult result =
        platform::Platform::current().processes().runAndWait(pmsetArguments(on));
    requests->end(number);
    if (!on || (!result.launchError && result.exitStatus == 0)) return;
    base::DispatchQueue::main().async([self] {
      if (KeepAwake* k = self.get()) k->stopLid();
    });
  });
}

std::optional<std::int64_t> KeepAwake::batteryChargeOnBattery() const {
  return firstCharge(true);
}

// --- Stored modes ---

std::optional<KeepAwake::Mode> KeepAwake::loadMode(const char* key) {
  const auto data = defaults().data(key);
  if (!data) return std::nullopt;
  return Mode::decoded(*data);
}

void KeepAwake::saveMode(const Mode& mode, const char* key) {
  defaults().set(key, mode.encoded());
}

}  // namespace strandle
