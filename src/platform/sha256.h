#pragma once
// SHA-256 digests (the clipboard history keys equal texts and pictures by
// them without comparing their bytes).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

using SHA256Digest = std::array<std::uint8_t, 32>;

SHA256Digest sha256(std::string_view bytes);
// The digest as 64 lower-case hexadecimal digits, two per byte, no separators.
std::string sha256HexString(const SHA256Digest& digest);

}  // namespace platform
