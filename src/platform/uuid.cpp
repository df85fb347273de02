/*
 * Builds a random version 4 UUID from sixteen std::random_device bytes, written as 36 characters
 * of uppercase hex and hyphens.
 */
#include "platform/uuid.h"

#include <array>
#include <cstdio>
#include <random>

namespace platform {

std::string newUUIDString() {
  std::random_device device;
  std::uniform_int_distribution<unsigned> byte(0, 255);
  std::array<unsigned, 16> bytes{};
  for (auto& b : bytes) b = byte(device);
  bytes[6] = (bytes[6] & 0x0F) | 0x40;  // version 4
  bytes[8] = (bytes[8] & 0x3F) | 0x80;  // the RFC 4122 variant
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Hyphens before these bytes give the 8-4-4-4-12 grouping.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    // Two digits and the terminating null.
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
    out += digits;
  }
  return out;
}

}  // namespace platform
