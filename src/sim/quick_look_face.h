#pragma once
// What the Quick Look panel draws inside its window's outline, in the
// appearance's colours: the title bar with the file's name, and under it
// the file's text on the appearance's text ground or, for a file that is not
// text, its thumbnail (else its icon) over its name and kind. The pictures of
// the screens draw it; the ink measures its texts. Main thread.

#include <cstdint>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "platform/image.h"
#include "ui/color.h"
#include "ui/text.h"

typedef struct _cairo cairo_t;

namespace sim {

class SimQuickLook;

struct QuickLookFace {
  // A text it writes; `frame` in the window (points, y down, from its top left).
  struct Text {
    std::string content;
    base::Rect frame;
    ui::Color color;
    ui::TextStyle style;
  };

  // Of the file at `path` in a window of `size`, drawn in `scheme`;
  // `files` draws the icon of a file that is not text.
  static QuickLookFace of(const std::string& path, base::Size size, ui::ColorScheme scheme,
                          const SimQuickLook& files);

  // Draws it into `at` (the window's rectangle in `cr`'s user space, points,
  // y down); without its texts when `withTexts` is false, as what lies
  // beneath them.
  void draw(cairo_t* cr, const base::Rect& at, bool withTexts = true) const;

  ui::ColorScheme scheme = ui::ColorScheme::light;
  std::string title;  // the file's name
  ui::Color body;     // what fills the window under its title bar
  std::vector<Text> texts;
  platform::ImageRef picture;  // none for a text file
  base::Rect pictureFrame;
  // Changes whenever it would draw differently.
  std::uint64_t look = 0;
};

}  // namespace sim
