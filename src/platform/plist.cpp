#include "platform/plist.h"

#include <fcntl.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "platform/atomic_file.h"
#include "platform/binary_plist_expansion.h"
#include "platform/binary_plist_strings.h"
#include "platform/binary_plist_tables.h"
#include "platform/valid_utf8.h"
#include "platform/xml_plist_measure.h"

namespace platform {

std::optional<std::string> PlistValue::string() const {
  if (auto s = std::get_if<std::string>(&v_)) return *s;
  return std::nullopt;
}

std::optional<std::int64_t> PlistValue::integer() const {
  if (auto i = std::get_if<std::int64_t>(&v_)) return *i;
  if (auto d = std::get_if<double>(&v_)) {
    // Only reals an integer can hold; a cast of any other is undefined.
    if (std::isfinite(*d) && std::abs(*d) < 0x1p63) return static_cast<std::int64_t>(*d);
  }
  return std::nullopt;
}

std::optional<double> PlistValue::real() const {
  if (auto d = std::get_if<double>(&v_)) return *d;
  if (auto i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
  return std::nullopt;
}

std::optional<bool> PlistValue::boolean() const {
  if (auto b = std::get_if<bool>(&v_)) return *b;
  return std::nullopt;
}

std::optional<base::Date> PlistValue::date() const {
  if (auto d = std::get_if<base::Date>(&v_)) return *d;
  return std::nullopt;
}

const PlistValue* PlistValue::find(std::string_view key) const {
  const PlistDict* d = dict();
  if (!d) return nullptr;
  auto it = d->find(key);
  return it == d->end() ? nullptr : &it->second;
}

bool operator==(const PlistValue& a, const PlistValue& b) {
  return a.v_ == b.v_;
}

namespace {

plist_t toNode(const PlistValue& value) {
  return std::visit(
      [](const auto& v) -> plist_t {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::string>) {
          return plist_new_string(v.c_str());
        } else if constexpr (std::is_same_v<V, std::int64_t>) {
          return plist_new_uint(static_cast<uint64_t>(v));
        } else if constexpr (std::is_same_v<V, double>) {
          return plist_new_real(v);
        } else if constexpr (std::is_same_v<V, bool>) {
          return plist_new_bool(v ? 1 : 0);
        } else if constexpr (std::is_same_v<V, base::Date>) {
          // The library keeps whole seconds in 32 bits: a date beyond them
          // (or none at all) is stored as the nearest one it holds.
          constexpr double kLowest = std::numeric_limits<int32_t>::min();
          constexpr double kHighest = std::numeric_limits<int32_t>::max();
          const double date = std::isnan(v.sinceReferenceDate) ? 0 : v.sinceReferenceDate;
          const double whole = std::clamp(std::floor(date), kLowest, kHighest);
          const double fraction = whole == std::floor(date) ? date - whole : 0;
          return plist_new_date(static_cast<int32_t>(whole), static_cast<int32_t>(fraction * 1e6));
        } else if constexpr (std::is_same_v<V, PlistData>) {
          return plist_new_data(reinterpret_cast<const char*>(v.data()), v.size());
        } else if constexpr (std::is_same_v<V, PlistArray>) {
          plist_t a = plist_new_array();
          for (const auto& item : v) plist_array_append_item(a, toNode(item));
          return a;
        } else {
          plist_t d = plist_new_dict();
          for (const auto& [k, item] : v) plist_dict_set_item(d, k.c_str(), toNode(item));
          return d;
        }
      },
      value.storage());
}

// The value of `node`. Dictionary keys are read from `keys`, a tree of the
// same shape whose keys can be read safely (see decodePlist).
std::optional<PlistValue> fromNode(plist_t node, plist_t keys) {
  switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
      // By pointer and length: the copying getter asserts on a string with a
      // zero byte inside, which a damaged file can hold.
      uint64_t length = 0;
      const char* s = plist_get_string_ptr(node, &length);
      return PlistValue(s ? validUTF8(std::string_view(s, length)) : std::string());
    }
    case PLIST_UINT: {
      uint64_t i = 0;
      plist_get_uint_val(node, &i);
      return PlistValue(static_cast<std::int64_t>(i));
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      return PlistValue(d);
    }
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return PlistValue(b != 0);
    }
    case PLIST_DATE: {
      int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      return PlistValue(base::Date{sec + usec / 1e6});
    }
    case PLIST_DATA: {
      char* bytes = nullptr;
      uint64_t len = 0;
      plist_get_data_val(node, &bytes, &len);
      PlistData out(reinterpret_cast<std::uint8_t*>(bytes),
                    reinterpret_cast<std::uint8_t*>(bytes) + len);
      free(bytes);
      return PlistValue(std::move(out));
    }
    case PLIST_ARRAY: {
      PlistArray out;
      const uint32_t n = plist_array_get_size(node);
      if (plist_get_node_type(keys) != PLIST_ARRAY || plist_array_get_size(keys) != n)
        return std::nullopt;
      out.reserve(n);
      // Walked with iterators: the library finds an item of an array read
      // from a binary list by counting from the first, so fetching each by
      // its index takes time in the square of the array's length.
      plist_array_iter it = nullptr;
      plist_array_iter keyIt = nullptr;
      plist_array_new_iter(node, &it);
      plist_array_new_iter(keys, &keyIt);
      bool complete = true;
      for (uint32_t i = 0; i < n && complete; ++i) {
        plist_t item = nullptr;
        plist_t keysItem = nullptr;
        plist_array_next_item(node, it, &item);
        plist_array_next_item(keys, keyIt, &keysItem);
        auto value = item && keysItem ? fromNode(item, keysItem) : std::nullopt;
        if (value)
          out.push_back(std::move(*value));
        else
          complete = false;
      }
      free(it);
      free(keyIt);
      if (!complete) return std::nullopt;
      return PlistValue(std::move(out));
    }
    case PLIST_DICT: {
      // The values come from `node`, their names from `keys`, item by item,
      // in the list's order; sorted once at the end.
      std::vector<PlistDict::value_type> out;
      if (plist_get_node_type(keys) != PLIST_DICT ||
          plist_dict_get_size(keys) != plist_dict_get_size(node))
        return std::nullopt;
      out.reserve(plist_dict_get_size(node));
      plist_dict_iter it = nullptr;
      plist_dict_iter keyIt = nullptr;
      plist_dict_new_iter(node, &it);
      plist_dict_new_iter(keys, &keyIt);
      bool complete = true;
      for (;;) {
        plist_t item = nullptr;
        plist_dict_next_item(node, it, nullptr, &item);
        char* key = nullptr;
        plist_t keysItem = nullptr;
        plist_dict_next_item(keys, keyIt, &key, &keysItem);
        std::string k = key ? validUTF8(key) : "";
        free(key);
        if (!item || !keysItem) {
          complete = !item && !keysItem;
          break;
        }
        auto value = fromNode(item, keysItem);
        if (!value) {
          complete = false;
          break;
        }
        out.emplace_back(std::move(k), std::move(*value));
      }
      free(it);
      free(keyIt);
      if (!complete) return std::nullopt;
      return PlistValue(PlistDict(std::move(out)));
    }
    case PLIST_UID: {
      uint64_t uid = 0;
      plist_get_uid_val(node, &uid);
      return PlistValue(static_cast<std::int64_t>(uid));
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

PlistData encodePlist(const PlistValue& value, PlistFormat format) {
  plist_t node = toNode(value);
  char* out = nullptr;
  uint32_t len = 0;
  if (format == PlistFormat::binary) {
    plist_to_bin(node, &out, &len);
  } else {
    plist_to_xml(node, &out, &len);
  }
  PlistData bytes(reinterpret_cast<std::uint8_t*>(out), reinterpret_cast<std::uint8_t*>(out) + len);
  free(out);
  plist_free(node);
  return bytes;
}

bool isBinaryPlist(const PlistData& bytes) {
  constexpr std::string_view kMagic = "bplist00";
  return bytes.size() >= kMagic.size() &&
         std::equal(kMagic.begin(), kMagic.end(), bytes.begin(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

std::optional<PlistData> encodePlistExactly(const PlistValue& value, PlistFormat format) {
  PlistData bytes = encodePlist(value, format);
  const std::optional<PlistValue> again = decodePlist(bytes);
  if (!again || !(*again == value)) return std::nullopt;
  return bytes;
}

bool fitsReadBounds(const PlistData& bytes) {
  // Shared references let a short binary list stand for millions of values,
  // which the library would make one by one: a list whose tree passes what
  // a read may make is not read, nor one whose tables cannot be followed to
  // measure it. A list nested deeper than a read goes is not handed to the
  // library in either form: it frees and copies its trees level by level.
  if (isBinaryPlist(bytes)) {
    const auto grows = binaryPlistExpansion(bytes);
    return grows && *grows <= kReadBound;
  }
  const auto measure = measureXmlPlist(bytes);
  return measure && measure->nesting <= kMostNesting && measure->weight <= kReadBound;
}

std::optional<PlistValue> decodePlist(const PlistData& bytes) {
  if (bytes.empty() || !fitsReadBounds(bytes)) return std::nullopt;
  const bool binary = isBinaryPlist(bytes);
  plist_t node = nullptr;
  plist_from_memory(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<uint32_t>(bytes.size()), &node);
  if (!node) return std::nullopt;
  // The library's key getter asserts on a key with a zero byte inside, which
  // a damaged binary list can hold; its XML writer cuts such a key at the
  // zero byte instead. So a binary list's keys are read from the list
  // written as XML, the values (dates with their fractions) from the list
  // itself. A text list cannot hold such a key: its parser ends a key at a
  // zero byte.
  plist_t rewritten = nullptr;
  if (binary) {
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(node, &xml, &length);
    if (xml) plist_from_xml(xml, length, &rewritten);
    free(xml);
  }
  const plist_t keys = binary ? rewritten : node;
  std::optional<PlistValue> value;
  if (keys) value = fromNode(node, keys);
  plist_free(rewritten);
  plist_free(node);
  return value;
}

namespace {

// The whole of a regular file at `path` from the folder open in `at`, read
// with one open and as few reads as it takes; none when it cannot be opened
// or is not a regular file. Opened without blocking, so that a pipe in its
// place never hangs the reader.
std::optional<PlistData> readRegularFile(int at, const std::string& path) {
  const int fd = ::openat(at, path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::optional<PlistData> bytes;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    // One byte more than the file holds: a file that grew meanwhile is read to its end too.
    bytes.emplace(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t have = 0;
    for (;;) {
      if (have == bytes->size()) bytes->resize(bytes->size() * 2);
      const ssize_t n = ::read(fd, bytes->data() + have, bytes->size() - have);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        bytes.reset();  // unreadable counts as broken
        break;
      }
      if (n == 0) break;
      have += static_cast<std::size_t>(n);
    }
    if (bytes) bytes->resize(have);
  }
  ::close(fd);
  return bytes;
}

// Whether a binary list's root object is a dictionary, or an array of
// strings, as its tables give it.
bool isBinaryRoot(const PlistData& bytes, PlistRoot root) {
  constexpr std::uint8_t kDictionaryKind = 0xD0;
  switch (root) {
    case PlistRoot::any:
      return true;
    case PlistRoot::dictionary: {
      const auto tables = BinaryPlistTables::of(bytes);
      const auto top = tables ? tables->object(tables->root) : std::nullopt;
      return top && (bytes[*top] & 0xF0) == kDictionaryKind;
    }
    case PlistRoot::arrayOfStrings: {
      using enum BinaryPlistRootStrings::Outcome;
      const auto outcome = readBinaryPlistRootStrings(bytes, false).outcome;
      return outcome == read || outcome == tooLarge;
    }
  }
  return false;
}

}  // namespace

bool isTooLargeToRead(const PlistData& bytes, PlistRoot root) {
  if (!isBinaryPlist(bytes)) {
    // The measure walks the text as the library parses it: one it measures
    // whole is one the library reads, and decodePlist takes whatever the
    // library makes of a text.
    const auto measure = measureXmlPlist(bytes);
    if (!measure || measure->nesting > kMostNesting || measure->weight <= kReadBound) return false;
    switch (root) {
      case PlistRoot::any:
        return true;
      case PlistRoot::dictionary:
        return measure->isDictionary;
      case PlistRoot::arrayOfStrings:
        return measure->isArrayOfStrings;
    }
    return false;
  }
  const auto grows = binaryPlistExpansion(bytes);
  return grows && *grows > kReadBound && isBinaryRoot(bytes, root);
}

bool isPlistFileTooLargeToRead(const std::string& path, PlistRoot root) {
  const std::optional<PlistData> bytes = readRegularFile(AT_FDCWD, path);
  return bytes && isTooLargeToRead(*bytes, root);
}

std::optional<PlistValue> readPlistFile(const std::string& path) {
  return readPlistFileAt(AT_FDCWD, path);
}

std::optional<PlistValue> readPlistFileAt(int folder, const std::string& path) {
  const std::optional<PlistData> bytes = readRegularFile(folder, path);
  if (!bytes) return std::nullopt;
  return decodePlist(*bytes);
}

bool writePlistFile(const std::string& path, const PlistValue& value, PlistFormat format) {
  const PlistData bytes = encodePlist(value, format);
  return writeFileAtomically(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace platform
