#pragma once
// Pasteboards (NSPasteboard): the general one, named ones and the drag
// pasteboard. Each holds items of typed data and counts its changes; a
// reader polls the change count to notice new contents. Types are uniform
// type identifiers ("public.utf8-plain-text", "public.file-url",
// "public.png", "public.tiff", or the program's own).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/plist.h"

namespace platform {

namespace pbtype {
inline constexpr const char* kString = "public.utf8-plain-text";
inline constexpr const char* kFileURL = "public.file-url";
inline constexpr const char* kURL = "public.url";
inline constexpr const char* kPNG = "public.png";
inline constexpr const char* kTIFF = "public.tiff";
inline constexpr const char* kTransient = "org.nspasteboard.TransientType";
inline constexpr const char* kConcealed = "org.nspasteboard.ConcealedType";
}  // namespace pbtype

inline constexpr const char* kGeneralPasteboard = "Apple CFPasteboard general";
inline constexpr const char* kDragPasteboard = "Apple CFPasteboard drag";

// One item: data per type.
using PasteboardItem = std::map<std::string, PlistData>;

class Pasteboard {
 public:
  virtual ~Pasteboard() = default;
  virtual std::string name() const = 0;
  virtual std::int64_t changeCount() const = 0;
  // Empties the pasteboard; returns the new change count.
  virtual std::int64_t clearContents() = 0;
  virtual bool writeItems(const std::vector<PasteboardItem>& items) = 0;
  virtual std::vector<PasteboardItem> items() const = 0;
  // The types of the first item, in order.
  virtual std::vector<std::string> types() const = 0;
  virtual std::optional<PlistData> data(const std::string& type) const = 0;
  virtual std::optional<std::string> string(const std::string& type = pbtype::kString) const = 0;
  virtual bool setString(const std::string& value, const std::string& type = pbtype::kString) = 0;
};

class Pasteboards {
 public:
  virtual ~Pasteboards() = default;
  virtual Pasteboard& general() = 0;
  // Made on first use.
  virtual Pasteboard& named(const std::string& name) = 0;
};

}  // namespace platform
