/*
 * Computes a digest in one pass through Nettle's init, update and digest calls, and spells digests
 * as hexadecimal text.
 */
#include "platform/sha256.h"

#include <nettle/sha2.h>

namespace platform {

SHA256Digest sha256(std::string_view bytes) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
  SHA256Digest digest{};
  static_assert(std::tuple_size_v<SHA256Digest> == SHA256_DIGEST_SIZE);
  sha256_digest(&context, digest.size(), digest.data());
  return digest;
}

std::string sha256HexString(const SHA256Digest& digest) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(64);
  for (std::uint8_t byte : digest) {
    // The high half comes first: 0xA5 gives index 10, then 5, so "a5".
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
  return out;
}

}  // namespace platform
