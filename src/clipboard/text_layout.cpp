#include "clipboard/text_layout.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <map>
#include <memory>

#include "clipboard/clipboard_text.h"
#include "ui/text.h"

namespace strandle {

namespace {

struct Candidate {
  double size;
  double gap;
};
constexpr Candidate kCandidates[] = {{18, 4}, {15, 3}, {13, 3}, {11, 2}};

// The caches are measurements of fixed fonts, never program state.
struct Caches {
  std::map<std::string, TextLayout> fit;
  std::map<double, TextLayout::Metrics> metrics;
  int measurements = 0;
  static Caches& shared() {
    static Caches caches;
    return caches;
  }
};

ui::TextStyle styleOf(double size, int lineLimit = 0) {
  ui::TextStyle style;
  style.font = ui::Font::system(size);
  style.lineLimit = lineLimit;
  return style;
}

// The height of one line of the system font, as a text view of one line takes it.
double lineHeight(double size) {
  return ui::measureText("Ag", styleOf(size)).height;
}

// From the top of a line of the system font to its baseline.
double firstBaseline(double size) {
  PangoFontMap* map = pango_cairo_font_map_get_default();  // owned by pango
  std::unique_ptr<PangoContext, decltype(&g_object_unref)> context(
      pango_font_map_create_context(map), &g_object_unref);
  std::unique_ptr<PangoLayout, decltype(&g_object_unref)> layout(pango_layout_new(context.get()),
                                                                 &g_object_unref);
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, ui::kSystemFontFamily);
  pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
  pango_layout_set_font_description(layout.get(), desc);
  pango_font_description_free(desc);
  pango_layout_set_text(layout.get(), "Ag", -1);
  return pango_layout_get_baseline(layout.get()) / static_cast<double>(PANGO_SCALE);
}

bool isSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

double widthOf(const std::string& text, double size) {
  return ui::measureText(text, styleOf(size, 1)).width;
}

// The length of the longest prefix of `word` (whole UTF-8 sequences) that fits `width`.
std::size_t fittingPrefix(const std::string& word, double size, double width) {
  std::size_t best = 0, at = 0;
  while (at < word.size()) {
    std::size_t next = at + 1;
    while (next < word.size() && (static_cast<unsigned char>(word[next]) & 0xC0) == 0x80) ++next;
    if (widthOf(word.substr(0, next), size) > width) break;
    best = at = next;
  }
  if (best == 0) {  // not even one character: it takes the line alone
    best = 1;
    while (best < word.size() && (static_cast<unsigned char>(word[best]) & 0xC0) == 0x80) ++best;
  }
  return best;
}

}  // namespace

std::string trimmedText(const std::string& text) {
  std::size_t start = 0, end = text.size();
  while (start < end && isSpace(static_cast<unsigned char>(text[start]))) ++start;
  while (end > start && isSpace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(start, end - start);
}

TextLayout::Metrics TextLayout::measure(double size, double gap) {
  Caches& caches = Caches::shared();
  if (auto it = caches.metrics.find(size); it != caches.metrics.end()) return it->second;
  ++caches.measurements;
  // Ten lines against one: what a line adds, spacing included.
  const double one = lineHeight(size);
  std::string ten = "Ag";
  for (int i = 1; i < 10; ++i) ten += "\nAg";
  const double tenLines = ui::measureText(ten, styleOf(size)).height + 9 * gap;
  Metrics metrics{std::max(0.25, (tenLines - one) / 9), firstBaseline(size)};
  caches.metrics.emplace(size, metrics);
  return metrics;
}

int TextLayout::measurements() {
  return Caches::shared().measurements;
}

std::size_t TextLayout::keptFits() {
  return Caches::shared().fit.size();
}

TextLayout TextLayout::fit(const std::string& text, const std::string& key) {
  Caches& caches = Caches::shared();
  if (auto it = caches.fit.find(key); it != caches.fit.end()) return it->second;
  const std::string sample = firstCharacters(trimmedText(text), kSampleLength);

  const Metrics small = measure(11, 2);
  TextLayout layout{11, 2, small.pitch, small.baseline,
                    std::max(1, static_cast<int>(std::floor(60 / small.pitch)))};
  for (const Candidate& c : kCandidates) {
    const Metrics m = measure(c.size, c.gap);
    const int capacity = std::max(1, static_cast<int>(std::floor((kTextHeight + c.gap) / m.pitch)));
    // Lines as the text wraps in the width, line spacing left out.
    const double height = ui::measureText(sample, styleOf(c.size), kTextWidth).height;
    const auto needed = static_cast<int>(std::lround(height / lineHeight(c.size)));
    if (capacity >= needed) {
      layout = {c.size, c.gap, m.pitch, m.baseline, capacity};
      break;
    }
  }
  // Every copy brings a new key: the layouts of entries long gone go all at once.
  if (caches.fit.size() >= kKeptFits) caches.fit.clear();
  caches.fit.emplace(key, layout);
  return layout;
}

std::vector<std::string> TextLayout::lines(const std::string& text) const {
  const std::string shown = trimmedText(text);
  std::vector<std::string> out;
  std::size_t at = 0;
  // Each line: words while they fit; a word wider than the line is broken.
  while (at <= shown.size() && static_cast<int>(out.size()) < lineLimit) {
    if (static_cast<int>(out.size()) == lineLimit - 1) {
      // The last line: the rest of its paragraph (cut when drawn), and an
      // ellipsis when more paragraphs follow.
      const std::size_t end = std::min(shown.find('\n', at), shown.size());
      std::string rest = shown.substr(at, end - at);
      if (end < shown.size()) rest += "\u2026";
      out.push_back(rest);
      break;
    }
    const std::size_t paragraphEnd = std::min(shown.find('\n', at), shown.size());
    std::string line;
    std::size_t pos = at;
    while (pos < paragraphEnd) {
      std::size_t wordEnd = pos;
      while (wordEnd < paragraphEnd && shown[wordEnd] != ' ') ++wordEnd;
      while (wordEnd < paragraphEnd && shown[wordEnd] == ' ') ++wordEnd;  // spaces ride along
      const std::string candidate = line + shown.substr(pos, wordEnd - pos);
      if (widthOf(trimmedText(candidate), size) <= kTextWidth) {
        line = candidate;
        pos = wordEnd;
        continue;
      }
      if (line.empty()) {  // one word wider than the line
        const std::size_t n = fittingPrefix(shown.substr(pos, wordEnd - pos), size, kTextWidth);
        line = shown.substr(pos, n);
        pos += n;
      }
      break;
    }
    out.push_back(trimmedText(line).empty() ? "" : line.substr(0, line.find_last_not_of(' ') + 1));
    at = pos >= paragraphEnd ? paragraphEnd + 1 : pos;
    if (at > shown.size()) break;
  }
  return out;
}

}  // namespace strandle
