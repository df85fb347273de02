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
// The sort goes a byte at a time from the first that differs within a run
// (most significant first): keys that begin alike cost no passes over
// their common part, and each key is read again only every eight bytes.
struct Record {
  std::uint64_t window;
  std::uint32_t index;
  std::uint32_t length;
};

// Runs this short are sorted by insertion.
constexpr std::size_t kShortRun = 24;

// A run of records whose keys are alike before `depth`, their windows read
// from there.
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
    records[at] = {window(keys.data() + starts[i], length, 0), static_cast<std::uint32_t>(i),
                   length};
  }
  const auto key = [&](const Record& r, std::size_t depth) {
    const std::size_t from = std::min<std::size_t>(depth, r.length);
    return std::string_view(keys.data() + starts[r.index] + from, r.length - from);
  };
  std::vector<Record> scratch(count);
  std::array<std::uint32_t, 257> bucketStarts;
  while (!pending.empty()) {
    Run run = pending.back();
    pending.pop_back();
    Record* const first = records.data() + run.begin;
    Record* const last = records.data() + run.end;
    const auto count = static_cast<std::size_t>(last - first);
    if (count < kShortRun) {
      // An insertion sort, stable: equal keys keep their order. Past the
      // window, keys alike so far with zeros past their ends, which ends
      // are both before the depth differ in their length alone.
      const std::size_t depth = run.depth + 8;
      const auto before = [&](const Record& a, const Record& b) {
        if (a.window != b.window) return a.window < b.window;
        const int c = key(a, depth).compare(key(b, depth));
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
    // The first byte in which the windows differ; windows further in while
    // they are all alike and some key goes on.
    std::uint64_t varying = 0;
    for (;;) {
      std::uint64_t any = 0, all = ~std::uint64_t{0};
      bool longer = false, lengthsDiffer = false;
      for (const Record* r = first; r != last; ++r) {
        any |= r->window;
        all &= r->window;
        longer |= r->length > run.depth + 8;
        lengthsDiffer |= r->length != first->length;
      }
      varying = any ^ all;
      if (varying != 0 || !longer) {
        // Alike to their ends: equal, unless some end in zero bytes, which
        // sort after the same key without them.
        if (varying == 0 && lengthsDiffer)
          std::stable_sort(first, last,
                           [](const Record& a, const Record& b) { return a.length < b.length; });
        break;
      }
      run.depth += 8;
      for (Record* r = first; r != last; ++r)
        r->window = window(keys.data() + starts[r->index], r->length, run.depth);
    }
    if (varying == 0) continue;
    // A stable counting sort on that byte; each bucket of two or more is a
    // run alike one byte further.
    const int shift = (63 - std::countl_zero(varying)) & ~7;
    bucketStarts.fill(0);
    for (const Record* r = first; r != last; ++r) ++bucketStarts[((r->window >> shift) & 0xFF) + 1];
    for (std::size_t b = 1; b < bucketStarts.size(); ++b) bucketStarts[b] += bucketStarts[b - 1];
    Record* const out = scratch.data() + run.begin;
    std::array<std::uint32_t, 257> next = bucketStarts;
    for (const Record* r = first; r != last; ++r) out[next[(r->window >> shift) & 0xFF]++] = *r;
    std::copy(out, out + count, first);
    for (std::size_t b = 0; b < 256; ++b)
      if (bucketStarts[b + 1] - bucketStarts[b] >= 2)
        pending.push_back(
            {run.begin + bucketStarts[b], run.begin + bucketStarts[b + 1], run.depth});
  }
  std::vector<std::uint32_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = records[i].index;
  return order;
}

}  // namespace strandle
