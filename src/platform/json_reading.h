#pragma once
// The one way the program reads JSON text from outside (the clipboard
// history, the favourites and the saved Dock profile in the user defaults,
// their copies on disk). The JSON library parses and frees without
// recursion, but a value nested tens of thousands deep is still copied,
// compared and written level by level; the Mac's own JSON reader refuses
// one nested past 512 arrays and objects, and so does this one, while it
// parses, before anything follows the value.
//
//   const auto root = platform::readJSON(text);   // none: no JSON, or too deep
//   if (!root || !root->is_array()) return std::nullopt;

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/read_bounds.h"

namespace platform {

namespace json_reading {

// The library's own value builder, refusing an array or object that would
// open past `kMostNesting`: the parse stops there.
template <class Json>
class NestingBoundBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
 public:
  using Builder = nlohmann::detail::json_sax_dom_parser<Json>;
  explicit NestingBoundBuilder(Json& root) : Builder(root, false) {}

  bool start_object(std::size_t size) { return opens() && Builder::start_object(size); }
  bool end_object() {
    --open_;
    return Builder::end_object();
  }
  bool start_array(std::size_t size) { return opens() && Builder::start_array(size); }
  bool end_array() {
    --open_;
    return Builder::end_array();
  }
  bool isTooDeep() const { return isTooDeep_; }

 private:
  bool opens() {
    if (++open_ <= kMostNesting) return true;
    isTooDeep_ = true;
    return false;
  }
  std::size_t open_ = 0;
  bool isTooDeep_ = false;
};

}  // namespace json_reading

// `text` as a JSON value of type `Json` (nlohmann::json or another
// basic_json); none when it is not JSON or nests past `kMostNesting`, which
// `isTooDeep` then tells apart when given.
template <class Json = nlohmann::json>
std::optional<Json> readJSON(std::string_view text, bool* isTooDeep = nullptr) {
  Json root;
  json_reading::NestingBoundBuilder<Json> builder(root);
  const bool parsed = Json::sax_parse(text, &builder, Json::input_format_t::json,
                                      /*strict=*/true);
  if (isTooDeep) *isTooDeep = builder.isTooDeep();
  if (!parsed || builder.isTooDeep() || builder.is_errored()) return std::nullopt;
  return root;
}

}  // namespace platform
