#include "clipboard/text_layout.h"

#include <algorithm>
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

// A text's layout and the start of it that a card sets.
struct Fitted {
  TextLayout layout;
  std::string sample;
};

// The caches are measurements of fixed fonts, never program state.
struct Caches {
  std::map<std::string, Fitted, std::less<>> fit;
  std::map<double, TextLayout::Metrics> metrics;
  int measurements = 0;
  static Caches& shared() {
    static Caches caches;
    return caches;
  }
};

ui::TextStyle styleOf(double size, double gap = 0) {
  ui::TextStyle style;
  style.font = ui::Font::system(size);
  style.lineSpacing = gap;
  return style;
}

// The height of one line of the system font, as a text view of one line takes it.
double lineHeight(double size) {
  return ui::measureText("Ag", styleOf(size)).height;
}

// The layout and sample of a text, made once per key; the reference holds
// until the next call.
const Fitted& fitted(const std::string& text, const std::string& key) {
  Caches& caches = Caches::shared();
  if (auto it = caches.fit.find(key); it != caches.fit.end()) return it->second;
  std::string sample =
      firstCharacters(trimmedOfWhiteSpaceAndNewlines(text), TextLayout::kSampleLength);

  // Each paragraph takes a line at least: a size that holds fewer lines
  // than the sample has paragraphs cannot hold it, and is not laid out.
  const auto paragraphs = 1 + std::count(sample.begin(), sample.end(), '\n');
  const TextLayout::Metrics small = TextLayout::measure(11, 2);
  TextLayout layout{11, 2, small.pitch, small.baseline,
                    std::max(1, static_cast<int>(std::floor(60 / small.pitch)))};
  for (const Candidate& c : kCandidates) {
    const TextLayout::Metrics m = TextLayout::measure(c.size, c.gap);
    const int capacity =
        std::max(1, static_cast<int>(std::floor((TextLayout::kTextHeight + c.gap) / m.pitch)));
    const TextLayout fitting{c.size, c.gap, m.pitch, m.baseline, capacity};
    // The smallest size is the fallback's own: whether the text fits it
    // changes nothing, so it is not measured.
    if (fitting == layout) break;
    if (paragraphs > capacity) continue;
    // Lines as the text wraps in the width, line spacing left out. Laid
    // out no further than one line past the capacity: that tells a text
    // that does not fit as well as all its lines would, and the lines after
    // it are never shaped.
    ui::TextStyle style = styleOf(c.size);
    style.lineLimit = capacity + 1;
    const double height = ui::measureText(sample, style, TextLayout::kTextWidth).height;
    const auto needed = static_cast<int>(std::lround(height / lineHeight(c.size)));
    if (capacity >= needed) {
      layout = fitting;
      break;
    }
  }
  return caches.fit.emplace(key, Fitted{layout, std::move(sample)}).first->second;
}

}  // namespace

TextLayout::Metrics TextLayout::measure(double size, double gap) {
  Caches& caches = Caches::shared();
  if (auto it = caches.metrics.find(size); it != caches.metrics.end()) return it->second;
  ++caches.measurements;
  // Ten lines against one: what a line adds, spacing included.
  const double one = lineHeight(size);
  std::string ten = "Ag";
  for (int i = 1; i < 10; ++i) ten += "\nAg";
  const double tenLines = ui::measureText(ten, styleOf(size, gap)).height;
  Metrics metrics{std::max(0.25, (tenLines - one) / 9), ui::hintedFirstBaseline(size)};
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
  return fitted(text, key).layout;
}

std::string TextLayout::sample(const std::string& text, const std::string& key) {
  return fitted(text, key).sample;
}

}  // namespace strandle
