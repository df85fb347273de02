#pragma once
// The picture of an icon the workspace handed out (NSImage of an app's or a
// file's icon): the system's artwork when it has some, else the rounded
// square of an app icon in the icon's colour, lit from the top. Every view
// that shows an icon draws it from here, so a tile, a card and a settings
// row show the same picture. Made once per artwork or colour and shared; the
// kKeptIconImages asked for last of each kind are kept (new artwork of the same
// icons would otherwise pile up over a long session). Main thread.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/workspace.h"
#include "ui/bitmap.h"
#include "ui/shape.h"

namespace ui {

inline constexpr std::size_t kKeptIconImages = 256;

Bitmap iconImage(const platform::Icon& icon);
// The icon in every size its artwork ships in, each a picture of its whole
// 64-point extent, for an image that picks one by the size it is drawn at;
// `iconImage` alone when it has no other sizes.
std::vector<Bitmap> iconImages(const platform::Icon& icon);

// Draws the lit squircle of an app icon in `argb` inside the standard margin
// of a 64-point icon and gives back its rectangle.
base::Rect drawAppIconBody(cairo_t* cr, std::uint32_t argb);

}  // namespace ui
