/*
 * Converts stack settings to and from JSON and reads the stored ones, keyed by folder path, from
 * the user defaults. from_json refuses bad values by throwing, and readFolderStacks catches this
 * for each entry separately and records it in hasUnreadable. storedFolderStacks passes on the
 * stacks without that flag.
 */
#include "files/stack_item.h"

#include "base/main_thread.h"
#include "platform/json_reading.h"
#include "platform/preferences.h"

namespace strandle {

namespace {

// Throws the JSON library's own exception type, so that these refusals and the library's errors,
// such as at() on a missing key, meet the same catch in readFolderStacks.
[[noreturn]] void unreadable(const nlohmann::json& j, const char* what) {
  throw nlohmann::json::type_error::create(302, what, &j);
}

}  // namespace

// The range is checked before the cast, so 0 and 6 give nothing instead of a value outside the
// enumeration.
std::optional<StackArrangement> stackArrangement(std::int64_t raw) {
  if (raw < 1 || raw > 5) return std::nullopt;
  return static_cast<StackArrangement>(raw);
}

std::optional<StackLayout> stackLayout(std::int64_t raw) {
  if (raw != 2 && raw != 3) return std::nullopt;
  return static_cast<StackLayout>(raw);
}

FileURL urlFromJSON(const nlohmann::json& j) {
  if (!j.is_string()) unreadable(j, "a URL must be a string");
  auto url = FileURL::parse(j.get<std::string>());
  if (!url) unreadable(j, "not a valid URL");
  return *url;
}

void to_json(nlohmann::json& j, const StackItem& item) {
  j = nlohmann::json{{"url", item.url.absoluteString},
                     {"arrangement", static_cast<int>(item.arrangement)},
                     {"layout", static_cast<int>(item.layout)}};
}

void from_json(const nlohmann::json& j, StackItem& item) {
  if (!j.is_object()) unreadable(j, "a stack must be an object");
  item.url = urlFromJSON(j.at("url"));
  const auto& arrangement = j.at("arrangement");
  if (!arrangement.is_number_integer()) unreadable(arrangement, "arrangement must be an integer");
  const auto a = stackArrangement(arrangement.get<std::int64_t>());
  if (!a) unreadable(arrangement, "no arrangement has this raw value");
  item.arrangement = *a;
  // A missing layout means grid, but one that is present and invalid refuses the whole item.
  item.layout = StackLayout::grid;
  if (const auto it = j.find("layout"); it != j.end()) {
    if (!it->is_number_integer()) unreadable(*it, "layout must be an integer");
    const auto l = stackLayout(it->get<std::int64_t>());
    if (!l) unreadable(*it, "no layout has this raw value");
    item.layout = *l;
  }
}

StoredFolderStacks readFolderStacks() {
  expectMainThread("folderStacks read");
  StoredFolderStacks out;
  const auto data = platform::UserDefaults::standard().data("folderStacks");
  // Nothing stored is a normal state and leaves hasUnreadable as it was.
  if (!data) return out;
  const auto read = platform::readJSON(
      std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
  if (!read || !read->is_object()) {
    out.hasUnreadable = true;
    return out;
  }
  // One folder's settings that do not read must not cost the others theirs.
  for (const auto& [path, value] : read->items()) {
    try {
      // The conversion throws before emplace runs, so a half-read item is not stored.
      out.stacks.emplace(path, value.get<StackItem>());
    } catch (const nlohmann::json::exception&) {
      out.hasUnreadable = true;
    }
  }
  return out;
}

std::map<std::string, StackItem> storedFolderStacks() {
  return readFolderStacks().stacks;
}

}  // namespace strandle
