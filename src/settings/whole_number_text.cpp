#include "settings/whole_number_text.h"

#include <fmt/format.h>

namespace strandle {

std::string wholeNumberText(double whole) {
  // Adding 0 turns -0 into 0.
  return fmt::format("{:.0f}", whole + 0.0);
}

}  // namespace strandle
