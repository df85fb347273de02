#pragma once
// The one way the program writes JSON text. A file name may hold any byte but
// "/" and NUL, so names that are not UTF-8 reach the dump, the labels and the
// stored files; the JSON library refuses such a string by throwing. Here each
// byte that starts no valid UTF-8 sequence is written as U+FFFD instead, so a
// write never fails on a name. What already reads the files reads them as
// before: the text stays valid JSON and every valid string is unchanged.

#include <nlohmann/json.hpp>

#include <string>

namespace platform {

// `value` as JSON text: compact by default, else indented by `indent` spaces.
template <class Json>
std::string jsonText(const Json& value, int indent = -1) {
  return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace platform
