#pragma once
// Whether the texts and symbols of a window's declarative views stand out
// from what lies beneath them, told from pixels. A window's ink (its texts
// and symbols) can be left out of its drawing, so that a picture of the
// screen then shows what lies beneath each of them; each text and symbol the
// window shows is measured against that picture: its own colour, faded by
// the opacities of the views around it, laid over what lies beneath its
// frame, against what lies there. The measure is the contrast ratio of
// accessibility guidelines (1 for none, 21 for black on white).
//
//   setInkHidden(window, true);
//   const Bitmap beneath = renderScene(scene);
//   setInkHidden(window, false);
//   for (const InkSample& s : inkSamples(window, beneath, scene.frame)) ...
//
// Views that are disabled, hidden or faded out entirely, and what lies
// clipped out of sight (scrolled away, outside the window), are not
// sampled: a user is not meant to read them. Main thread.

#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "ui/bitmap.h"
#include "ui/color.h"

namespace ui {

class Window;

struct InkSample {
  std::string kind;     // "Text" or "Symbol"
  std::string content;  // the text, or the symbol's name
  // Where it lies in the picture: points from its top left, y down.
  base::Rect frame;
  Color ink;            // its colour, the opacities around it in its alpha
  Color beneath;        // the mean of what lies beneath its frame
  double contrast = 1;  // of `ink` laid over `beneath`, against `beneath`
};

// The contrast ratio of two colours taken as opaque: the lighter's relative
// luminance plus 0.05 over the darker's plus 0.05.
double contrastRatio(const Color& a, const Color& b);

// Leaves the window's ink out of its drawings, or puts it back; the window's
// kept picture is drawn again whole the next time.
void setInkHidden(const Window& window, bool hidden);

// A text or symbol drawn by something other than the program's views (a
// window the system draws), measured the same way: `at` is where it lies in
// `beneath` (points from its top left, y down), `ink` its colour; nothing
// when it lies outside the picture.
std::optional<InkSample> inkSample(std::string kind, std::string content, const base::Rect& at,
                                   const Color& ink, const Bitmap& beneath);

// The texts and symbols the window shows, measured against `beneath`, a
// picture drawn with the window's ink hidden of the screen area `pictured`
// (screen coordinates, y up).
std::vector<InkSample> inkSamples(const Window& window, const Bitmap& beneath,
                                  const base::Rect& pictured);

}  // namespace ui
