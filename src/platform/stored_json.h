#pragma once
// Values kept as JSON text in the user defaults, stored as data as the
// program's Codable-style settings are. Reads and writes run on the main
// thread, as every settings access does.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "base/main_thread.h"
#include "platform/json_reading.h"
#include "platform/json_text.h"
#include "platform/preferences.h"

namespace platform {

// The JSON held as data under `key`, decoded as T; none when absent, not
// data, not JSON (nested past what a read takes too) or not decodable as T.
template <class T>
std::optional<T> decodeStoredJSON(const UserDefaults& defaults, const char* key) {
  strandle::expectMainThread("stored JSON read");
  const auto data = defaults.data(key);
  if (!data) return std::nullopt;
  const auto root =
      readJSON(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
  if (!root) return std::nullopt;
  try {
    return root->template get<T>();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

// Writes `value` as JSON data under `key`, or removes the key when it cannot
// be encoded.
template <class T>
void encodeStoredJSON(const UserDefaults& defaults, const char* key, const T& value) {
  strandle::expectMainThread("stored JSON write");
  try {
    const std::string text = jsonText(nlohmann::json(value));
    defaults.set(key, PlistData(text.begin(), text.end()));
  } catch (const nlohmann::json::exception&) {
    defaults.remove(key);
  }
}

// The compact JSON text of `value` as the Mac's standard JSON encoder writes
// it: every "/" escaped as "\/" (a "/" stands only inside strings in JSON).
inline std::string encoderText(const nlohmann::json& value) {
  const std::string compact = jsonText(value);
  std::string out;
  out.reserve(compact.size());
  for (const char c : compact) {
    if (c == '/') out += '\\';
    out += c;
  }
  return out;
}

// `encodeStoredJSON` in the encoder's text, "/" escaped.
template <class T>
void encodeStoredJSONEscaped(const UserDefaults& defaults, const char* key, const T& value) {
  strandle::expectMainThread("stored JSON write");
  try {
    const std::string text = encoderText(nlohmann::json(value));
    defaults.set(key, PlistData(text.begin(), text.end()));
  } catch (const nlohmann::json::exception&) {
    defaults.remove(key);
  }
}

}  // namespace platform
