#pragma once
// Which apps the pinned list can hold: the decision every edit of it and
// every drop on a pinned tile goes through.

#include <string>

namespace strandle {

// Whether an app of this id can be pinned or moved among the pinned apps:
// a bundle identifier other than the Finder's, which always stands first.
bool isPinnable(const std::string& id);

}  // namespace strandle
