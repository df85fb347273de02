#include "platform/plist.h"

#include <plist/plist.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "platform/atomic_file.h"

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

const PlistValue* PlistValue::find(const std::string& key) const {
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
          const double whole = std::floor(v.sinceReferenceDate);
          return plist_new_date(static_cast<int32_t>(whole),
                                static_cast<int32_t>((v.sinceReferenceDate - whole) * 1e6));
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

std::optional<PlistValue> fromNode(plist_t node) {
  switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
      char* s = nullptr;
      plist_get_string_val(node, &s);
      std::string out = s ? s : "";
      free(s);
      return PlistValue(std::move(out));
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
      for (uint32_t i = 0; i < n; ++i) {
        auto item = fromNode(plist_array_get_item(node, i));
        if (!item) return std::nullopt;
        out.push_back(std::move(*item));
      }
      return PlistValue(std::move(out));
    }
    case PLIST_DICT: {
      PlistDict out;
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      for (;;) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, it, &key, &item);
        if (!item) {
          free(key);
          break;
        }
        auto value = fromNode(item);
        std::string k = key ? key : "";
        free(key);
        if (!value) {
          free(it);
          return std::nullopt;
        }
        out.emplace(std::move(k), std::move(*value));
      }
      free(it);
      return PlistValue(std::move(out));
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

std::optional<PlistValue> decodePlist(const PlistData& bytes) {
  if (bytes.empty()) return std::nullopt;
  plist_t node = nullptr;
  plist_from_memory(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<uint32_t>(bytes.size()), &node);
  if (!node) return std::nullopt;
  auto value = fromNode(node);
  plist_free(node);
  return value;
}

std::optional<PlistValue> readPlistFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  try {
    PlistData bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decodePlist(bytes);
  } catch (const std::ios_base::failure&) {
    return std::nullopt;  // unreadable counts as broken
  }
}

bool writePlistFile(const std::string& path, const PlistValue& value, PlistFormat format) {
  const PlistData bytes = encodePlist(value, format);
  return writeFileAtomically(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace platform
