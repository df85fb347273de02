#pragma once
// A binary property list of short ASCII strings as the Mac writes one, zero
// bytes and all: the array first (unless `root` names another object), then
// the strings, with offsets and references of one byte. The library cuts such
// a string at a zero byte, which is what the tests that use it look at.

#include <cstdint>
#include <string>
#include <vector>

namespace strandle::testing_support {

inline std::vector<std::uint8_t> asciiList(const std::vector<std::string>& strings, int root = 0) {
  std::vector<std::uint8_t> out = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
  std::vector<std::uint8_t> offsets = {static_cast<std::uint8_t>(out.size())};
  out.push_back(static_cast<std::uint8_t>(0xA0 | strings.size()));
  for (std::size_t i = 1; i <= strings.size(); ++i) out.push_back(static_cast<std::uint8_t>(i));
  for (const std::string& s : strings) {
    offsets.push_back(static_cast<std::uint8_t>(out.size()));
    out.push_back(static_cast<std::uint8_t>(0x50 | s.size()));
    out.insert(out.end(), s.begin(), s.end());
  }
  const auto table = static_cast<std::uint8_t>(out.size());
  out.insert(out.end(), offsets.begin(), offsets.end());
  std::vector<std::uint8_t> trailer(32, 0);
  trailer[6] = trailer[7] = 1;
  trailer[15] = static_cast<std::uint8_t>(offsets.size());
  trailer[23] = static_cast<std::uint8_t>(root);
  trailer[31] = table;
  out.insert(out.end(), trailer.begin(), trailer.end());
  return out;
}

}  // namespace strandle::testing_support
