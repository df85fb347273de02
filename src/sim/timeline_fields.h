#pragma once
// Typed reads of a timeline action's optional fields: a field of the wrong
// type is a scenario error that names its place.

#include <fmt/format.h>

#include <string>

#include "sim/scenario.h"

namespace sim {

inline std::string stringField(const TimelineAction& a, const char* key, std::string fallback) {
  auto it = a.fields.find(key);
  if (it == a.fields.end()) return fallback;
  if (!it->is_string()) throw ScenarioError(fmt::format("{}.{}: expected a string", a.place, key));
  return it->get<std::string>();
}

inline bool boolField(const TimelineAction& a, const char* key, bool fallback) {
  auto it = a.fields.find(key);
  if (it == a.fields.end()) return fallback;
  if (!it->is_boolean())
    throw ScenarioError(fmt::format("{}.{}: expected true or false", a.place, key));
  return it->get<bool>();
}

}  // namespace sim
