#include "platform/xml_plist_measure.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "platform/read_bounds.h"

namespace platform {

namespace {

bool isContainer(std::string_view name) {
  return name == "array" || name == "dict";
}

// The elements that stand for a value (a dictionary's key is one too), and
// those a list holds around them.
bool isValue(std::string_view name) {
  static constexpr std::array<std::string_view, 10> kValues = {
      "array", "dict", "key", "string", "integer", "real", "true", "false", "date", "data"};
  return std::find(kValues.begin(), kValues.end(), name) != kValues.end();
}

// The element name at the start of `tag` (past "<" or "</"): up to white
// space, "/" or ">".
std::string_view nameOf(std::string_view tag) {
  const auto end = tag.find_first_of(" \t\r\n/>");
  return tag.substr(0, end);
}

std::uint64_t atMost(std::uint64_t a, std::uint64_t b) {
  // Held past the bound's reach: a sum that only has to be compared with it.
  return std::min(a + b, kReadBound + 1);
}

}  // namespace

std::optional<XmlPlistMeasure> measureXmlPlist(const PlistData& bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  struct Open {
    std::string_view name;
    std::size_t contents;  // where its text starts
  };
  std::vector<Open> open;  // every element open, the innermost last
  XmlPlistMeasure measure;
  std::uint64_t containers = 0;
  std::size_t at = 0;
  // Moves past the first `end` from `from`; false when there is none.
  const auto skipPast = [&](std::size_t from, std::string_view end) {
    const auto found = text.find(end, from);
    if (found == std::string_view::npos) return false;
    at = found + end.size();
    return true;
  };
  // One value read, with its text and a line for it.
  const auto weigh = [&](std::size_t textSize) {
    measure.weight = atMost(measure.weight, kValueWeight + kContentsCopies * (textSize + 1));
  };
  while ((at = text.find('<', at)) != std::string_view::npos) {
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("<!--")) {
      if (!skipPast(at + 4, "-->")) return std::nullopt;
    } else if (rest.starts_with("<![CDATA[")) {
      if (!skipPast(at + 9, "]]>")) return std::nullopt;
    } else if (rest.starts_with("<?")) {
      if (!skipPast(at + 2, "?>")) return std::nullopt;
    } else if (rest.starts_with("<!")) {
      // A document type: its internal subset in brackets may hold ">".
      const auto subset = text.find_first_of("[>", at);
      if (subset == std::string_view::npos) return std::nullopt;
      if (text[subset] == '[' && !skipPast(subset, "]")) return std::nullopt;
      if (!skipPast(text[subset] == '[' ? at : subset, ">")) return std::nullopt;
    } else if (rest.starts_with("</")) {
      const std::string_view name = nameOf(rest.substr(2));
      if (open.empty() || open.back().name != name) return std::nullopt;
      if (isContainer(name))
        --containers;
      else if (isValue(name))
        weigh(at - open.back().contents);
      open.pop_back();
      if (!skipPast(at, ">")) return std::nullopt;
    } else {
      const std::string_view name = nameOf(rest.substr(1));
      if (!skipPast(at, ">")) return std::nullopt;
      if (name != "plist" && !isValue(name)) measure.isWellFormed = false;
      if (text[at - 2] == '/') {  // an empty element: "<array/>", "<true/>"
        if (isValue(name)) weigh(0);
        continue;
      }
      open.push_back({name, at});
      if (!isContainer(name)) continue;
      weigh(0);
      measure.nesting = std::max(measure.nesting, ++containers);
      if (measure.nesting > kMostNesting) return measure;
    }
  }
  if (!open.empty()) measure.isWellFormed = false;
  return measure;
}

}  // namespace platform
