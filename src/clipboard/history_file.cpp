/*
 * Turns the history into JSON text and back. Encoding builds the entries with their keys in a
 * fixed order and then escapes slashes in the finished text. Decoding is strict: the helpers check
 * each value as they walk down, and the first bad one throws an error naming its place, which
 * decodeHistory() catches. The caller thus gets the whole list or a message, never a part of the
 * list. encodeContent() and decodeContent() must keep the same shape.
 */
#include "clipboard/history_file.h"

#include <fmt/format.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/json_reading.h"
#include "platform/json_text.h"

namespace strandle {

namespace {

using nlohmann::json;
using ordered_json = nlohmann::ordered_json;

// Thrown by fail() and caught in decodeHistory(), so it does not leave this source.
struct DecodeError {
  std::string message;
};

// Being noreturn, it lets the helpers use a value straight after its check, and lets intMember()
// end without a return.
[[noreturn]] void fail(const std::string& message) {
  throw DecodeError{message};
}

// Callers pass a value already checked to be an object. The result refers into the parsed tree and
// is valid only as long as that is. A message reads like: [3].content.text: no value for "_0".
const json& member(const json& object, const char* name, const std::string& place) {
  auto it = object.find(name);
  if (it == object.end()) fail(fmt::format("{}: no value for \"{}\"", place, name));
  return *it;
}

std::string stringMember(const json& object, const char* name, const std::string& place) {
  const json& v = member(object, name, place);
  if (!v.is_string()) fail(fmt::format("{}.{}: expected a string", place, name));
  return v.get<std::string>();
}

int intMember(const json& object, const char* name, const std::string& place) {
  const json& v = member(object, name, place);
  if (v.is_number_integer() && v.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
      v.get<std::int64_t>() <= std::numeric_limits<int>::max())
    return static_cast<int>(v.get<std::int64_t>());
  // A whole number written with a fraction reads as that number.
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // 1920.0 gives 1920, while 1920.5 goes on to fail(). The range is tested before the cast,
    // which is undefined for a value that does not fit.
    if (std::trunc(d) == d && std::abs(d) <= std::numeric_limits<int>::max())
      return static_cast<int>(d);
  }
  fail(fmt::format("{}.{}: expected an integer", place, name));
}

const json& objectMember(const json& object, const char* name, const std::string& place) {
  const json& v = member(object, name, place);
  if (!v.is_object()) fail(fmt::format("{}.{}: expected an object", place, name));
  return v;
}

// Takes hex digits of either case, in groups of 8, 4, 4, 4 and 12; decodeEntry() makes the letters
// upper case afterwards.
bool isUUID(const std::string& text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

ClipboardEntry::Content decodeContent(const json& content, const std::string& place) {
  // Exactly one of the three names must be there: none, or both "text" and "image", is refused.
  // Other names are not looked at.
  int cases = 0;
  for (const char* name : {"text", "image", "files"}) cases += content.contains(name) ? 1 : 0;
  if (cases != 1) fail(fmt::format("{}: Invalid number of keys found, expected one.", place));

  if (content.contains("text")) {
    const json& text = objectMember(content, "text", place);
    return ClipboardEntry::Content::text(stringMember(text, "_0", place + ".text"));
  }
  if (content.contains("image")) {
    const json& image = objectMember(content, "image", place);
    const std::string at = place + ".image";
    return ClipboardEntry::Content::image(stringMember(image, "file", at),
                                          intMember(image, "width", at),
                                          intMember(image, "height", at));
  }
  // With one case counted and the other two ruled out, "files" must be present here.
  const json& files = objectMember(content, "files", place);
  const json& list = member(files, "_0", place + ".files");
  if (!list.is_array()) fail(fmt::format("{}.files._0: expected an array", place));
  std::vector<FileURL> urls;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const json& item = list[i];
    // Stays empty both for an item that is not a string and for a string that does not parse, so
    // one check covers the two.
    std::optional<FileURL> url;
    if (item.is_string()) url = FileURL::parse(item.get<std::string>());
    if (!url) fail(fmt::format("{}.files._0[{}]: expected a URL", place, i));
    urls.push_back(*url);
  }
  return ClipboardEntry::Content::files(std::move(urls));
}

ClipboardEntry decodeEntry(const json& object, const std::string& place) {
  if (!object.is_object()) fail(fmt::format("{}: expected an object", place));
  ClipboardEntry entry;
  entry.id = stringMember(object, "id", place);
  if (!isUUID(entry.id)) fail(fmt::format("{}.id: expected a UUID", place));
  // Ids are brought to one form, so that comparing them as strings works whatever case the file
  // used.
  for (char& c : entry.id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const json& date = member(object, "date", place);
  if (!date.is_number()) fail(fmt::format("{}.date: expected a number", place));
  // Any number is accepted, however far off; ageLabel() copes with extreme dates.
  entry.date = base::Date{date.get<double>()};
  // A missing app id and a null one both mean none, but a value of another type fails the entry.
  if (auto it = object.find("appID"); it != object.end() && !it->is_null()) {
    if (!it->is_string()) fail(fmt::format("{}.appID: expected a string", place));
    entry.appID = it->get<std::string>();
  }
  entry.content = decodeContent(objectMember(object, "content", place), place + ".content");
  entry.key = stringMember(object, "key", place);
  return entry;
}

ordered_json encodeContent(const ClipboardEntry::Content& content) {
  ordered_json out = ordered_json::object();
  if (const auto* t = content.asText()) {
    // A braced list of pairs that start with strings becomes an object, so this writes {"text":
    // {"_0": …}}, the form decodeContent() reads.
    out["text"] = {{"_0", t->text.str()}};
  } else if (const auto* i = content.asImage()) {
    out["image"] = {{"file", i->file}, {"width", i->width}, {"height", i->height}};
  } else if (const auto* f = content.asFiles()) {
    ordered_json urls = ordered_json::array();
    for (const auto& url : f->urls) urls.push_back(url.absoluteString);
    out["files"] = {{"_0", std::move(urls)}};
  }
  return out;
}

}  // namespace

std::string encodeHistory(const std::vector<ClipboardEntry>& entries) {
  ordered_json list = ordered_json::array();
  for (const auto& entry : entries) {
    ordered_json object = ordered_json::object();
    object["id"] = entry.id;
    object["date"] = entry.date.sinceReferenceDate;
    // Left out when there is none, which decodeEntry() reads back as none.
    if (entry.appID) object["appID"] = *entry.appID;
    object["content"] = encodeContent(entry.content);
    object["key"] = entry.key;
    list.push_back(std::move(object));
  }
  const std::string compact = platform::jsonText(list);
  // A "/" stands only inside strings in JSON, so every one of them is escaped.
  std::string out;
  // A lower bound, as each slash adds a byte: a/b becomes a\/b, which a JSON reader takes for the
  // same string.
  out.reserve(compact.size());
  for (char c : compact) {
    if (c == '/') out += '\\';
    out += c;
  }
  return out;
}

DecodedHistory decodeHistory(std::string_view bytes) {
  // Depth is looked at before the result, so that it is reported with a message of its own.
  bool isTooDeep = false;
  const auto read = platform::readJSON(bytes, &isTooDeep);
  if (isTooDeep)
    return {std::nullopt,
            fmt::format("nested in more than {} arrays and objects", platform::kMostNesting)};
  if (!read) return {std::nullopt, "not valid JSON"};
  const json& root = *read;
  if (!root.is_array()) return {std::nullopt, "expected an array of entries"};
  try {
    std::vector<ClipboardEntry> entries;
    entries.reserve(root.size());
    for (std::size_t i = 0; i < root.size(); ++i)
      entries.push_back(decodeEntry(root[i], fmt::format("[{}]", i)));
    // An empty array gives an empty list, which differs from the missing list of a failure.
    return {std::move(entries), {}};
  } catch (const DecodeError& e) {
    return {std::nullopt, e.message};
  }
}

}  // namespace strandle
