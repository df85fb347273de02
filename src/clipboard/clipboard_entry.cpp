#include "clipboard/clipboard_entry.h"

#include <fmt/format.h>

#include <array>
#include <random>

#include "clipboard/clipboard_text.h"

namespace strandle {

std::string ClipboardCapture::summary() const {
  if (const auto* t = asText()) return fmt::format("text of {} characters", utf16Length(t->text));
  if (const auto* i = asImage())
    return fmt::format("a {}\u00D7{} picture, {} KB as PNG,", i->width, i->height,
                       i->png.size() / 1024);
  return fmt::format("{} files", asFiles()->urls.size());
}

std::string newUUIDString() {
  std::random_device device;
  std::uniform_int_distribution<unsigned> byte(0, 255);
  std::array<unsigned, 16> bytes{};
  for (auto& b : bytes) b = byte(device);
  bytes[6] = (bytes[6] & 0x0F) | 0x40;  // version 4
  bytes[8] = (bytes[8] & 0x3F) | 0x80;  // the RFC 4122 variant
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += fmt::format("{:02X}", bytes[i]);
  }
  return out;
}

}  // namespace strandle
