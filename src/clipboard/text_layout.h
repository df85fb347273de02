#pragma once
// How a text card of the clipboard panel sets its text: the largest of four
// system-font sizes (18, 15, 13, 11 with line spacing 4, 3, 3, 2) whose
// number of lines fits the card's 134 × 58-point text area, else the
// smallest, cut at its line limit. `fit` chooses once per entry key and
// `measure` measures the line pitch and first baseline once per size, since a
// key always names the same text and a size always measures the same. Both
// are kept for the life of the process, the layouts with the start of the
// text a card sets; clearing or trimming the history leaves them. Main
// thread only.

#include <string>
#include <string_view>

namespace strandle {

struct TextLayout {
  static constexpr double kTextWidth = 134;
  static constexpr double kTextHeight = 58;
  // Only the start of a long text decides its size.
  static constexpr std::size_t kSampleLength = 400;

  double size = 11;     // points of the system font
  double gap = 2;       // spacing added between lines
  double pitch = 1;     // one baseline to the next; always above 0
  double baseline = 0;  // top of the text to its first baseline
  int lineLimit = 1;    // at least 1

  struct Metrics {
    double pitch = 1;
    double baseline = 0;
  };

  // The layout for a text, kept under `key` (the entry's content key).
  static TextLayout fit(const std::string& text, const std::string& key);
  // What a card sets of the text: trimmed, its first kSampleLength
  // characters (all that can show, and what `fit` judges). Kept with the
  // layout, so that a card built again neither walks nor copies a long text.
  static std::string sample(const std::string& text, const std::string& key);
  // Pitch and first baseline of the system font at `size` with `gap`
  // between lines, kept under the size.
  static Metrics measure(double size, double gap);
  // How many times `measure` did measure (not served from its cache): for tests.
  static int measurements();
  // How many layouts are kept: for tests.
  static std::size_t keptFits();

  friend bool operator==(const TextLayout&, const TextLayout&) = default;
};

}  // namespace strandle
