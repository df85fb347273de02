#include "platform/xml_plist_nesting.h"

#include <string_view>
#include <vector>

#include "platform/read_bounds.h"

namespace platform {

namespace {

bool isContainer(std::string_view name) {
  return name == "array" || name == "dict";
}

// The element name at the start of `tag` (past "<" or "</"): up to white
// space, "/" or ">".
std::string_view nameOf(std::string_view tag) {
  const auto end = tag.find_first_of(" \t\r\n/>");
  return tag.substr(0, end);
}

}  // namespace

std::optional<std::uint64_t> xmlPlistNesting(const PlistData& bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::vector<std::string_view> open;  // every element open, the innermost last
  std::uint64_t containers = 0;
  std::uint64_t most = 0;
  std::size_t at = 0;
  // Moves past the first `end` from `from`; false when there is none.
  const auto skipPast = [&](std::size_t from, std::string_view end) {
    const auto found = text.find(end, from);
    if (found == std::string_view::npos) return false;
    at = found + end.size();
    return true;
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
      if (open.empty() || open.back() != name) return std::nullopt;
      open.pop_back();
      if (isContainer(name)) --containers;
      if (!skipPast(at, ">")) return std::nullopt;
    } else {
      const std::string_view name = nameOf(rest.substr(1));
      if (!skipPast(at, ">")) return std::nullopt;
      if (text[at - 2] == '/') continue;  // an empty element: "<array/>"
      open.push_back(name);
      if (!isContainer(name)) continue;
      most = std::max(most, ++containers);
      if (most > kMostNesting) return most;
    }
  }
  return most;
}

}  // namespace platform
