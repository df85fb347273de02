#pragma once
// The clipboard panel's content: a header with the title and, while the
// history holds anything, a clear button that asks once before it clears;
// under it the history as a grid of 150 × 96 cards, four to a row, newest
// first (a text on ruled paper, a picture, or a file icon with the name or
// the count), each with the app it was copied in and its age. A click on a
// card pastes it into the front app; hovering shows "Copy" (copy back
// without pasting) and a remove button. The views own nothing: every action
// calls the controller or its history. Main thread only.

#include <string>

#include "base/geometry.h"
#include "base/time.h"
#include "clipboard/clipboard_entry.h"
#include "ui/view.h"

namespace strandle {

class ClipboardController;

struct ClipboardView {
  static constexpr double kCardWidth = 150;
  static constexpr double kCardHeight = 96;
  static constexpr double kSpacing = 8;
  static constexpr int kColumns = 4;
  static constexpr double kPadding = 14;
  static constexpr double kHeaderHeight = 30;
  static constexpr double kGridWidth = 624;
  static constexpr double kEmptyHeight = 80;
  // Three rows and a part of the fourth show; the rest scrolls.
  static constexpr double kMaxRows = 3.4;

  ClipboardController& controller;

  // The height of the content under the header for a number of entries.
  static double contentHeight(std::size_t count);
  // The panel's size: 652 wide, 68 plus the content high.
  static base::Size panelSize(std::size_t count);

  ui::View body() const;
};

// How long ago, for a card's footer: "now" under a minute (and for a date in
// the future), then whole minutes, hours or days: "59m", "23h", "200d".
std::string ageLabel(base::Date date, base::Date now);
// A picture's size in pixels: "1920×1080".
std::string pixelSizeLabel(int width, int height);
// A files card's label: the name of a single file, else "3 files".
std::string filesLabel(const ClipboardEntry::Content::Files& files);

}  // namespace strandle
