// The simulated power management: assertions with their time-outs, and the
// power sources as a snapshot of descriptions.

#include "sim/power.h"

#include <algorithm>

#include "base/scheduler.h"

namespace sim {

namespace {

constexpr const char* kBatteryName = "InternalBattery-0";
constexpr const char* kBatteryType = "InternalBattery";

// The match is exact, so a type that differs only in case is unknown and add refuses it.
bool isKnownType(const std::string& type) {
  return type == platform::pm::kAssertionTypePreventUserIdleDisplaySleep ||
         type == platform::pm::kAssertionTypePreventUserIdleSystemSleep ||
         type == "PreventSystemSleep" || type == "NoIdleSleepAssertion" ||
         type == "NoDisplaySleepAssertion";
}

}  // namespace

// The charge is stored as given, with no range check here. With the maximum fixed at 100 it reads
// directly as a percentage.
platform::PlistDict SimPower::batterySource(bool onBattery, std::int64_t charge) {
  return {{platform::pm::kNameKey, kBatteryName},
          {platform::pm::kTypeKey, kBatteryType},
          {platform::pm::kPowerSourceStateKey,
           onBattery ? platform::pm::kBatteryPowerValue : platform::pm::kACPowerValue},
          {platform::pm::kCurrentCapacityKey, charge},
          {platform::pm::kMaxCapacityKey, std::int64_t{100}},
          {"Is Present", true}};
}

SimPower::SimPower() : sources(std::vector<platform::PlistDict>{batterySource(false, 100)}) {}

platform::AssertionResult SimPower::add(PowerAssertion assertion) {
  // Counted before the checks, so refused attempts show in the total too. A refusal returns before
  // an id is taken, so ids handed out have no gaps.
  ++creates;
  if (refuseAssertions || !isKnownType(assertion.type) || assertion.name.empty())
    return {platform::kIOReturnBadArgument, 0};
  assertion.id = nextId_++;
  // The id is kept apart because the assertion itself is moved into the map before the result is
  // built.
  const auto id = assertion.id;
  assertions_.emplace(id, std::move(assertion));
  return {platform::kIOReturnSuccess, id};
}

platform::AssertionResult SimPower::createAssertion(
    const platform::AssertionDescription& description) {
  PowerAssertion a;
  a.type = description.type;
  a.name = description.name;
  // A time-out of zero or less leaves the lapse time empty, and the assertion then holds until
  // released. A time-out of 30 made at instant T lapses at T plus 30 seconds.
  if (description.timeout > 0)
    a.lapses = base::Scheduler::current().now() + base::Seconds(description.timeout);
  return add(std::move(a));
}

platform::AssertionResult SimPower::createAssertionWithName(const std::string& type,
                                                            std::uint32_t level,
                                                            const std::string& name) {
  PowerAssertion a;
  a.type = type;
  a.name = name;
  a.level = level;
  return add(std::move(a));
}

platform::IOReturn SimPower::releaseAssertion(platform::IOPMAssertionID id) {
  ++releases;
  // A lapsed assertion is still the caller's to release.
  return assertions_.erase(id) ? platform::kIOReturnSuccess : platform::kIOReturnBadArgument;
}

// Lapsed assertions are filtered out on each call, not erased, so they can still be released
// later. Ids only grow and the map is ordered by id, which gives oldest first. The comparison is
// strict: at exactly its lapse instant an assertion is no longer held.
std::vector<PowerAssertion> SimPower::held() const {
  const base::Instant now = base::Scheduler::current().now();
  std::vector<PowerAssertion> out;
  for (const auto& [id, a] : assertions_)
    if (a.level != platform::pm::kAssertionLevelOff && (!a.lapses || now < *a.lapses))
      out.push_back(a);
  return out;
}

// Each argument that is empty leaves its value unchanged. With no battery listed, a call with only
// a charge of 18 adds one on mains at 100 and then lowers it to 18. Calling this also turns absent
// source information into a present list, even with both arguments empty.
void SimPower::setBattery(std::optional<bool> onBattery, std::optional<std::int64_t> charge) {
  if (!sources) sources.emplace();
  auto it = std::find_if(sources->begin(), sources->end(), [](const platform::PlistDict& d) {
    auto type = d.find(platform::pm::kTypeKey);
    return type != d.end() && type->second.string() == std::string(kBatteryType);
  });
  if (it == sources->end()) {
    sources->push_back(batterySource(false, 100));
    // Adding to the vector can move its elements, so the old iterator must be replaced before it
    // is used below.
    it = std::prev(sources->end());
  }
  if (onBattery)
    (*it)[platform::pm::kPowerSourceStateKey] =
        *onBattery ? platform::pm::kBatteryPowerValue : platform::pm::kACPowerValue;
  if (charge) (*it)[platform::pm::kCurrentCapacityKey] = *charge;
}

// The snapshot is the list of descriptions; a source is its index in it.
std::optional<platform::PlistValue> SimPower::copyPowerSourcesInfo() {
  ++sourceReads;
  // Absent information gives no snapshot, while an empty list still gives an empty array: a Mac
  // without a battery is not a failed read.
  if (!sources) return std::nullopt;
  platform::PlistArray snapshot;
  for (const auto& d : *sources) snapshot.emplace_back(d);
  return platform::PlistValue(std::move(snapshot));
}

std::optional<platform::PlistValue> SimPower::copyPowerSourcesList(
    const platform::PlistValue& info) {
  // Indexes come from the snapshot passed in, not from the current sources, so they stay right for
  // it if the sources change in between. Three descriptions give 0, 1 and 2.
  const auto* snapshot = info.array();
  if (!snapshot) return std::nullopt;
  platform::PlistArray list;
  for (std::size_t i = 0; i < snapshot->size(); ++i)
    list.emplace_back(static_cast<std::int64_t>(i));
  return platform::PlistValue(std::move(list));
}

std::optional<platform::PlistValue> SimPower::powerSourceDescription(
    const platform::PlistValue& info, const platform::PlistValue& source) {
  const auto* snapshot = info.array();
  const auto index = source.isInteger() ? source.integer() : std::nullopt;
  // The null and empty tests must come first, as the later ones dereference both. With two
  // descriptions, indexes 0 and 1 pass and 2 gives nothing.
  if (!snapshot || !index || *index < 0 || static_cast<std::size_t>(*index) >= snapshot->size())
    return std::nullopt;
  return (*snapshot)[static_cast<std::size_t>(*index)];
}

}  // namespace sim
