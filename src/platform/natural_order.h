#pragma once
// Names compared as the file manager compares them: letters without regard
// to case, runs of digits by their value, so that "Item 2" comes before
// "Item 10" and "App" equals "app".

#include <string_view>

namespace platform {

// Below zero when `a` comes first, zero when they compare equal, above zero otherwise.
int localizedStandardCompare(std::string_view a, std::string_view b);

}  // namespace platform
