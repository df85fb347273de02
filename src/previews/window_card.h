#pragma once
// The face of one window card above an app's tile, 228 × 174 points: the
// app's icon, the window's title and, while the pointer is over the card, a
// close button; below them the window's picture scaled to fit 208 × 130, or
// a placeholder with the app's icon (and "Minimized" for a minimised window)
// until a picture arrives, which then fades in over 0.2 s. The card stands on
// glass (the regular material before macOS 26) in a rounded rectangle that is
// also its hit area. A click raises the window, the close button closes it,
// and hovering a card of the group shown now keeps the preview up.
//
// A card view makes one for its whole life and hands it new content; the
// only state is the hover highlight, kept by the card's identity. Main thread.

#include <memory>

#include "platform/image.h"
#include "ui/bitmap.h"
#include "ui/view.h"

namespace strandle {

class CardContent;
class PreviewController;

struct WindowCard {
  static constexpr double kWidth = 228;
  static constexpr double kHeight = 174;
  static constexpr double kPictureWidth = 208;
  static constexpr double kPictureHeight = 130;

  std::shared_ptr<CardContent> content;
  PreviewController* controller = nullptr;

  ui::View body() const;
};

}  // namespace strandle
