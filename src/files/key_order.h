#pragma once
// The order of many sort keys (byte strings, as std::string's < orders
// them) kept end to end in one buffer, for the stacks' sorts by name and by
// kind: each key is read a few bytes at a time, in place, and no comparison
// of whole keys is made but among the few that begin alike. A plain
// function of its arguments: any thread.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace strandle {

// The indexes of the keys in their order: key i is `keys` from `starts[i]`
// to `starts[i + 1]` (`starts` holds one more than there are keys), within
// its `groups[i]` when there are groups (lower first), equal keys in the
// order given.
std::vector<std::uint32_t> keyOrder(std::string_view keys, std::span<const std::uint32_t> starts,
                                    std::span<const std::uint32_t> groups = {});

}  // namespace strandle
