// Every symbol name the program's views use draws a glyph of the icon font,
// not the crossed box of an unknown name. The names are gathered from the
// sources: literals handed to SymbolImage, literals given to a variable,
// field or function named for a symbol, literals returned by such a
// function, and the symbol field of the views and tables that carry one.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ui/text.h"

namespace ui {
namespace {

namespace fs = std::filesystem;

bool looksLikeSymbolName(const std::string& s) {
  static const std::regex shape(R"([a-z][a-z0-9]*(\.[a-z0-9]+)*)");
  return std::regex_match(s, shape);
}

// The text from `open` (a bracket) to its partner, both excluded.
std::string enclosed(const std::string& text, std::size_t open) {
  const char o = text[open], c = o == '(' ? ')' : '}';
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
      continue;
    }
    if (text[i] == o) ++depth;
    if (text[i] == c && --depth == 0) return text.substr(open + 1, i - open - 1);
  }
  return {};
}

// The top-level items of a braced list's inside.
std::vector<std::string> items(const std::string& list) {
  std::vector<std::string> out(1);
  int depth = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const char ch = list[i];
    if (ch == '"') {
      const std::size_t start = i;
      for (++i; i < list.size() && list[i] != '"'; ++i)
        if (list[i] == '\\') ++i;
      out.back() += list.substr(start, i - start + 1);
      continue;
    }
    if (ch == '(' || ch == '{' || ch == '[') ++depth;
    if (ch == ')' || ch == '}' || ch == ']') --depth;
    if (ch == ',' && depth == 0)
      out.emplace_back();
    else
      out.back() += ch;
  }
  return out;
}

std::vector<std::string> literals(const std::string& text) {
  static const std::regex literal(R"re("([^"\\]*)")re");
  std::vector<std::string> out;
  for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it)
    out.push_back((*it)[1]);
  return out;
}

std::string read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Name → a file that uses it.
std::map<std::string, std::string> symbolNamesInSources(const fs::path& src) {
  std::vector<std::pair<fs::path, std::string>> files;
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    const auto ext = e.path().extension();
    if (ext != ".cpp" && ext != ".h") continue;
    // The simulated Mac is not the program; the symbol table is what is checked.
    const std::string rel = fs::relative(e.path(), src).generic_string();
    if (rel.starts_with("sim/") || rel == "ui/symbols.cpp") continue;
    files.emplace_back(rel, read(e.path()));
  }
  // Types with a symbol field, and that field's place among their fields.
  std::map<std::string, std::size_t> carriers;
  static const std::regex structHead(R"(struct (\w+) \{\n)");
  static const std::regex member(R"(^\s+[\w:<>, ]+?[\s*&]+(\w+)(\s*=[^;]*)?;\s*(//.*)?$)");
  for (const auto& [path, text] : files) {
    for (std::sregex_iterator it(text.begin(), text.end(), structHead), end; it != end; ++it) {
      std::istringstream body(enclosed(text, it->position() + it->length() - 2));
      std::size_t index = 0;
      for (std::string line; std::getline(body, line);) {
        std::smatch m;
        if (line.find('(') != std::string::npos || !std::regex_match(line, m, member)) continue;
        if (m[1] == "symbol") {
          carriers[(*it)[1]] = index;
          break;
        }
        ++index;
      }
    }
  }
  std::map<std::string, std::string> names;
  auto add = [&](const std::string& name, const fs::path& where) {
    if (looksLikeSymbolName(name)) names.emplace(name, where.generic_string());
  };
  auto addItem = [&](const std::string& list, std::size_t index, const fs::path& where) {
    const auto all = items(list);
    if (index >= all.size()) return;
    const auto lits = literals(all[index]);
    if (lits.size() == 1) add(lits[0], where);
  };
  // One pass per pattern over each file for all the carriers at once: the standard
  // expressions are slow, and a pass per carrier made this scan take minutes.
  // The longer names first, so that a type is not taken for another that begins it.
  std::vector<std::string> carrierTypes;
  for (const auto& [type, index] : carriers) carrierTypes.push_back(type);
  std::ranges::sort(carrierTypes, std::greater{}, &std::string::size);
  std::string alternatives;
  for (const auto& type : carrierTypes) alternatives += (alternatives.empty() ? "" : "|") + type;
  const std::string types = "(" + alternatives + ")";
  const std::regex made("\\b" + types + R"(\s*(\w+\s*)?\{)");
  const std::regex table("std::array<" + types + R"(, \w+> \w+\{\{)");
  const std::regex giver("\\n" + types + R"(\s+\w+\([^;{]*\)\s*\{)");
  static const std::regex braced(R"(return\s+\{)");
  static const std::regex call(R"(SymbolImage\()");
  static const std::regex named(R"re(\w*[sS]ymbol\w*\s*(==|=|\(|\{)\s*"([^"]*)")re");
  static const std::regex symbolFunction(
      R"(\n[\w:<>&* ]+?[\s*&](\w*[sS]ymbol\w*)\([^;{]*\)[^;{]*\{)");
  static const std::regex returned(R"re(return\s+"([^"]*)")re");
  for (const auto& [path, text] : files) {
    for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it)
      for (const auto& l : literals(enclosed(text, it->position() + it->length() - 1)))
        add(l, path);
    for (std::sregex_iterator it(text.begin(), text.end(), named), end; it != end; ++it) {
      // The system menu draws a menu item's state image, not the program.
      if (it->str().starts_with("onStateSymbolName")) continue;
      add((*it)[2], path);
    }
    for (std::sregex_iterator it(text.begin(), text.end(), symbolFunction), end; it != end; ++it) {
      const std::string body = enclosed(text, it->position() + it->length() - 1);
      for (std::sregex_iterator r(body.begin(), body.end(), returned), e; r != e; ++r)
        add((*r)[1], path);
    }
    // `Type{...}`, `Type name{...}` and the rows of `std::array<Type, N> name{{...}}`.
    for (std::sregex_iterator it(text.begin(), text.end(), made), end; it != end; ++it)
      addItem(enclosed(text, it->position() + it->length() - 1), carriers.at((*it)[1]), path);
    for (std::sregex_iterator it(text.begin(), text.end(), table), end; it != end; ++it) {
      const std::string rows = enclosed(text, it->position() + it->length() - 1);
      for (std::size_t at = rows.find('{'); at != std::string::npos;
           at = rows.find('{', at + enclosed(rows, at).size() + 2))
        addItem(enclosed(rows, at), carriers.at((*it)[1]), path);
    }
    // `return {...};` in a function that gives one.
    for (std::sregex_iterator it(text.begin(), text.end(), giver), end; it != end; ++it) {
      const std::string body = enclosed(text, it->position() + it->length() - 1);
      for (std::sregex_iterator r(body.begin(), body.end(), braced), e; r != e; ++r)
        addItem(enclosed(body, r->position() + r->length() - 1), carriers.at((*it)[1]), path);
    }
  }
  return names;
}

TEST(SymbolNames, EveryNameTheViewsUseDrawsAGlyph) {
  ASSERT_TRUE(fontsAvailable());
  const auto names = symbolNamesInSources(fs::path(STRANDLE_SOURCE_DIR) / "src");
  // The gathering finds the names that views pass along in their fields.
  for (const char* known : {"trash", "laptopcomputer", "accessibility", "infinity", "sparkles.tv",
                            "widget.small", "gearshape.fill", "pin.fill"})
    EXPECT_TRUE(names.contains(known)) << known;
  for (const auto& [name, where] : names) {
    const auto glyph = symbolCodepoint(name);
    ASSERT_TRUE(glyph) << name << " (" << where << ") has no glyph";
    // The icon font's glyphs are one em square; a glyph it lacks falls back
    // to another font's, which is not.
    const base::Size s = measureSymbol(*glyph, Font::system(16));
    EXPECT_NEAR(s.width, 16, 0.5) << name << " (" << where << ")";
  }
}

}  // namespace
}  // namespace ui
