#pragma once
// The built-in desk that `strandle` runs without --scenario: the text of
// scenarios/default.json, compiled into the executable.

#include <string_view>

namespace strandle {

std::string_view defaultDeskText();

// How messages name the built-in desk.
inline constexpr const char* kDefaultDeskName = "scenarios/default.json (built in)";

}  // namespace strandle
