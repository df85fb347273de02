#pragma once
// A bar's own icon bouncer: the attention bounces and icon flights of one bar,
// shown in panels of its own. For now it keeps what the bar controller sets:
// the Space its panels live in and whether they are active; the bounces and
// flights come with the previews.

#include <cstdint>
#include <optional>

#include "base/observable.h"

namespace strandle {

class IconBouncer {
 public:
  IconBouncer() = default;
  IconBouncer(const IconBouncer&) = delete;
  IconBouncer& operator=(const IconBouncer&) = delete;

  // The Space of the bouncer's panels; none: every Space.
  std::optional<std::uint64_t> space;
  // Whether its panels may be on screen; observers hear changes.
  base::Observable<bool> isActive{true};
};

}  // namespace strandle
