#pragma once
// SHA-256 digests, for the keys by which the clipboard history finds equal
// texts and pictures without comparing their bytes.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace strandle {

using SHA256Digest = std::array<std::uint8_t, 32>;

SHA256Digest sha256(std::string_view bytes);
// The digest as 64 lower-case hexadecimal digits, two per byte, no separators.
std::string sha256HexString(const SHA256Digest& digest);

}  // namespace strandle
