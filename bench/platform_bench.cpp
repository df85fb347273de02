// What a read of a stored property list costs at the most a read may make:
// one array of references to one string, weighed just within the bound,
// beside copying the values the read makes (the baseline: a read makes each
// value once and cannot cost much less). The ratio is what is kept; a walk
// of the array by index took the square of its length (two minutes).
// A list in text is weighed before every read of it: the measure of a
// settings dictionary in text at the bound, beside the read of it that it
// precedes. A dictionary whose keys come in another order than the reader
// keeps them in reads as fast as one in order (each key placed as it came
// took the square of their number: 19 s for a 5 MB file).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/binary_plist_expansion.h"
#include "platform/plist.h"
#include "platform/read_bounds.h"

namespace {

// A binary list whose root array holds `count` one-byte references to the
// string "x", its length in a four-byte integer after the marker.
platform::PlistData sharedString(std::uint32_t count) {
  platform::PlistData out = {'b', 'p', 'l', 'i', 's', 't', '0', '0', 0xAF, 0x12};
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(count >> shift));
  out.insert(out.end(), count, 1);
  const std::uint32_t string = static_cast<std::uint32_t>(out.size());
  out.push_back(0x51);
  out.push_back('x');
  const std::uint32_t table = static_cast<std::uint32_t>(out.size());
  for (const std::uint32_t at : {8u, string})
    for (int shift = 24; shift >= 0; shift -= 8)
      out.push_back(static_cast<std::uint8_t>(at >> shift));
  out.insert(out.end(), 6, 0);
  out.push_back(4);  // offsets of four bytes
  out.push_back(1);  // references of one
  for (const std::uint64_t n : {std::uint64_t{2}, std::uint64_t{0}, std::uint64_t{table}})
    for (int shift = 56; shift >= 0; shift -= 8)
      out.push_back(static_cast<std::uint8_t>(n >> shift));
  return out;
}

// The longest such list within the bound.
platform::PlistData atTheBound() {
  std::uint32_t low = 1, high = 1u << 22;
  while (low < high) {
    const std::uint32_t middle = low + (high - low + 1) / 2;
    const auto measure = platform::binaryPlistExpansion(sharedString(middle));
    if (measure && *measure <= platform::kReadBound)
      low = middle;
    else
      high = middle - 1;
  }
  return sharedString(low);
}

void BM_ReadAListAtTheBound(benchmark::State& state) {
  const platform::PlistData list = atTheBound();
  for (auto _ : state) benchmark::DoNotOptimize(platform::decodePlist(list));
  state.counters["values"] = static_cast<double>(platform::decodePlist(list)->array()->size());
}
BENCHMARK(BM_ReadAListAtTheBound)->Unit(benchmark::kMillisecond);

void BM_CopyTheValuesOfAListAtTheBound(benchmark::State& state) {
  const platform::PlistValue values = *platform::decodePlist(atTheBound());
  for (auto _ : state) benchmark::DoNotOptimize(platform::PlistValue(values));
}
BENCHMARK(BM_CopyTheValuesOfAListAtTheBound)->Unit(benchmark::kMillisecond);

// A settings dictionary in text whose values weigh just within the bound:
// keys with strings that hold an entity, numbers and Booleans, as a user's
// edit of the file would leave them.
platform::PlistData textAtTheBound(bool keysInOrder = true) {
  const auto text = [keysInOrder](int count) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD "
        "PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist "
        "version=\"1.0\">\n<dict>\n";
    for (int i = 0; i < count; ++i) {
      // Keys in order, as the writers leave them, or backwards.
      std::string n = std::to_string(keysInOrder ? i : count - 1 - i);
      n.insert(0, 7 - n.size(), '0');
      xml += "\t<key>" + n + "a</key>\n\t<string>Mail &amp; " + n + "</string>\n";
      xml += "\t<key>" + n + "b</key>\n\t<integer>" + n + "</integer>\n";
      xml += "\t<key>" + n + "c</key>\n\t<true/>\n";
    }
    xml += "</dict>\n</plist>\n";
    return platform::PlistData(xml.begin(), xml.end());
  };
  int low = 1, high = 1 << 20;
  while (low < high) {
    const int middle = low + (high - low + 1) / 2;
    if (platform::fitsReadBounds(text(middle)))
      low = middle;
    else
      high = middle - 1;
  }
  return text(low);
}

void BM_MeasureATextListAtTheBound(benchmark::State& state) {
  const platform::PlistData list = textAtTheBound();
  for (auto _ : state) benchmark::DoNotOptimize(platform::fitsReadBounds(list));
  state.counters["MB"] = static_cast<double>(list.size()) / 1e6;
}
BENCHMARK(BM_MeasureATextListAtTheBound)->Unit(benchmark::kMillisecond);

void BM_ReadATextListAtTheBound(benchmark::State& state) {
  const platform::PlistData list = textAtTheBound();
  for (auto _ : state) benchmark::DoNotOptimize(platform::decodePlist(list));
  state.counters["values"] = static_cast<double>(platform::decodePlist(list)->dict()->size());
}
BENCHMARK(BM_ReadATextListAtTheBound)->Unit(benchmark::kMillisecond);

void BM_ReadATextListWithKeysBackwardsAtTheBound(benchmark::State& state) {
  const platform::PlistData list = textAtTheBound(false);
  for (auto _ : state) benchmark::DoNotOptimize(platform::decodePlist(list));
}
BENCHMARK(BM_ReadATextListWithKeysBackwardsAtTheBound)->Unit(benchmark::kMillisecond);

}  // namespace
