#include "files/key_order.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

namespace strandle {

namespace {

// One key's place: eight of its bytes from the depth its run of keys has
// reached, as a big-endian number, so that numbers order as the bytes do.
struct Record {
  std::uint64_t window;
  std::uint32_t index;
  std::uint32_t length;
};

// Runs this short are sorted by comparing their keys whole.
constexpr std::size_t kShortRun = 32;

// A run of records whose keys are alike up to `depth`.
struct Run {
  std::size_t begin, end, depth;
};

// Eight bytes of a key from `from` on, zeros past its end.
std::uint64_t window(const char* key, std::size_t length, std::size_t from) {
  std::uint64_t bytes = 0;
  if (from + 8 <= length) {
    std::memcpy(&bytes, key + from, 8);
    return std::endian::native == std::endian::little ? __builtin_bswap64(bytes) : bytes;
  }
  for (std::size_t i = from; i < from + 8; ++i)
    bytes = (bytes << 8) | (i < length ? static_cast<unsigned char>(key[i]) : 0u);
  return bytes;
}

// A stable sort of the records by window: a byte at a time from the last,
// only the bytes that differ somewhere (few, deep in keys alike).
void sortByWindow(Record* first, std::size_t count, Record* scratch) {
  std::uint64_t any = 0, all = ~std::uint64_t{0};
  for (const Record* r = first; r != first + count; ++r) {
    any |= r->window;
    all &= r->window;
  }
  std::array<int, 8> shifts;
  std::size_t varying = 0;
  for (int b = 0; b < 8; ++b)
    if (((any ^ all) >> (8 * b)) & 0xFF) shifts[varying++] = 8 * b;
  std::array<std::array<std::uint32_t, 256>, 8> counts;
  for (std::size_t k = 0; k < varying; ++k) counts[k].fill(0);
  for (const Record* r = first; r != first + count; ++r)
    for (std::size_t k = 0; k < varying; ++k) ++counts[k][(r->window >> shifts[k]) & 0xFF];
  Record* from = first;
  Record* to = scratch;
  for (std::size_t k = 0; k < varying; ++k) {
    std::uint32_t sum = 0;
    for (std::uint32_t& c : counts[k]) sum += std::exchange(c, sum);
    for (const Record* r = from; r != from + count; ++r)
      to[counts[k][(r->window >> shifts[k]) & 0xFF]++] = *r;
    std::swap(from, to);
  }
  if (from != first) std::copy(from, from + count, first);
}

}  // namespace

std::vector<std::uint32_t> keyOrder(std::string_view keys, std::span<const std::uint32_t> starts,
                                    std::span<const std::uint32_t> groups) {
  const std::size_t count = starts.empty() ? 0 : starts.size() - 1;
  std::vector<Record> records(count);
  std::vector<Run> pending;
  // The groups first, each in the order given (a counting sort); then each
  // group is a run of keys alike up to their start.
  std::vector<std::uint32_t> groupStarts;
  if (!groups.empty() && count > 0) {
    groupStarts.assign(*std::max_element(groups.begin(), groups.end()) + 2u, 0);
    for (std::size_t i = 0; i < count; ++i) ++groupStarts[groups[i] + 1];
    for (std::size_t g = 1; g < groupStarts.size(); ++g) groupStarts[g] += groupStarts[g - 1];
    for (std::size_t g = 0; g + 1 < groupStarts.size(); ++g)
      if (groupStarts[g + 1] > groupStarts[g])
        pending.push_back({groupStarts[g], groupStarts[g + 1], 0});
  } else if (count > 0) {
    pending.push_back({0, count, 0});
  }
  for (std::size_t i = 0; i < count; ++i) {
    const auto length = starts[i + 1] - starts[i];
    const std::size_t at = groupStarts.empty() ? i : groupStarts[groups[i]]++;
    records[at] = {0, static_cast<std::uint32_t>(i), length};
  }
  const auto key = [&](const Record& r, std::size_t depth) {
    const std::size_t from = std::min<std::size_t>(depth, r.length);
    return std::string_view(keys.data() + starts[r.index] + from, r.length - from);
  };
  std::vector<Record> scratch(count);
  while (!pending.empty()) {
    const Run run = pending.back();
    pending.pop_back();
    Record* const first = records.data() + run.begin;
    Record* const last = records.data() + run.end;
    if (last - first < static_cast<std::ptrdiff_t>(kShortRun)) {
      // An insertion sort, stable: equal keys keep their order. Keys alike
      // up to the depth with zeros past their ends, which ends are both
      // before it differ in their length alone.
      const auto before = [&](const Record& a, const Record& b) {
        const int c = key(a, run.depth).compare(key(b, run.depth));
        return c < 0 || (c == 0 && a.length < b.length);
      };
      for (Record* r = first + 1; r < last; ++r) {
        const Record held = *r;
        Record* to = r;
        for (; to > first && before(held, to[-1]); --to) *to = to[-1];
        *to = held;
      }
      continue;
    }
    for (Record* r = first; r != last; ++r)
      r->window = window(keys.data() + starts[r->index], r->length, run.depth);
    sortByWindow(first, run.end - run.begin, scratch.data() + run.begin);
    const std::size_t depth = run.depth + 8;
    for (Record *alike = first, *end; alike != last; alike = end) {
      end = alike + 1;
      bool longer = alike->length > depth;
      bool lengthsDiffer = false;
      for (; end != last && end->window == alike->window; ++end) {
        longer |= end->length > depth;
        lengthsDiffer |= end->length != alike->length;
      }
      if (end - alike < 2) continue;
      if (longer) {
        pending.push_back({static_cast<std::size_t>(alike - records.data()),
                           static_cast<std::size_t>(end - records.data()), depth});
      } else if (lengthsDiffer) {
        // Alike to their ends: equal, unless some end in zero bytes, which
        // sort after the same key without them.
        std::stable_sort(alike, end,
                         [](const Record& a, const Record& b) { return a.length < b.length; });
      }
    }
  }
  std::vector<std::uint32_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = records[i].index;
  return order;
}

}  // namespace strandle
