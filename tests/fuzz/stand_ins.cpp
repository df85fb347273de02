// What the favourites' code calls outside the readers, which the fuzzing
// entries never reach: kept out so that the program's upper layers need not
// be built for fuzzing.

#include <cstdlib>

#include "app/bar_settings.h"

namespace strandle {

std::map<std::string, StackItem> BarSettings::folderStacks() {
  std::abort();  // not reached from the readers
}

}  // namespace strandle
