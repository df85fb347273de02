/*
 * Puts a capture's kind and size into words, never its content.
 */
#include "clipboard/clipboard_entry.h"

#include <fmt/format.h>

#include "clipboard/clipboard_text.h"

namespace strandle {

std::string ClipboardCapture::summary() const {
  if (const auto* t = asText()) return fmt::format("text of {} characters", utf16Length(t->text));
  // The size is rounded down: 1,023 bytes show as 0 KB.
  if (const auto* i = asImage())
    return fmt::format("a {}\u00D7{} picture, {} KB as PNG,", i->width, i->height,
                       i->png.size() / 1024);
  // Only files remain here, so asFiles() is not null.
  return fmt::format("{} files", asFiles()->urls.size());
}

}  // namespace strandle
