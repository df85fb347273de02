#pragma once
// The drop shadow of a shape that runs straight along the middle of each of
// its edges (another app's window: a rounded rectangle), with the very
// pixels the offscreen composite of ui/canvas.h gives (the shape blurred,
// then put down moved by the shadow's offset), made cheaply and kept.
//
// Along the middle of such a shape every line of pixels is the same, and so
// is every line of its blur further than the blur reaches from the corners.
// The shape is blurred with its middle taken out, moved once by the part of
// a pixel the offset carries, and kept: one small picture serves every
// shape of the same corners, scale and place within a pixel, whatever its
// size. It is put down in pieces on whole pixels, the middle ones stretched
// from the seam where the two ends meet. A full redraw of a screen then
// blurs nothing and resamples nothing.
//
// The putting down in pieces serves every kept shadow of such a shape (a
// flying window picture's too): `putNinePieces`.
//
// Main thread, like the renderer; the kept pictures belong to the
// installed scheduler's process (the least recently used go past 32).

#include <cstdint>
#include <functional>
#include <optional>

#include "base/geometry.h"
#include "ui/bitmap.h"
#include "ui/canvas.h"
#include "ui/scaled_picture.h"

typedef struct _cairo cairo_t;

namespace ui {

// Puts down the shadow of the shape `draw` paints in the user space of
// `cr`, inside `bounds`, whose outline runs straight along each edge
// further than `corner` from the bounds' corners; `look` tells apart shapes
// of the same bounds that paint differently (their corners, their colour).
// Pieces wholly inside `covered`, which the caller paints over opaquely
// right after, are left out. False, with nothing drawn, where the user
// space is not a plain scale of the device's.
bool drawStretchedShadow(cairo_t* cr, const base::Rect& bounds, double corner,
                         const DropShadow& shadow, std::uint64_t look,
                         const std::function<void(cairo_t*)>& draw,
                         const std::optional<base::Rect>& covered = std::nullopt);

// One axis of a kept shadow put down on whole device pixels: from the
// device line `at`, the shadow's first `head` lines as they are, its line
// `seam` repeated over the next `middle`, then `tail` of its lines from
// `tailFrom` on.
struct NinePieceAxis {
  int at = 0;
  int head = 0;
  int middle = 0;
  int seam = 0;
  int tailFrom = 0;
  int tail = 0;
};

// Puts `shadow`, made at the device's density and orientation, down in the
// nine pieces its axes give (the corners copied, the edges and the middle
// stretched from the seam's lines) at `opacity`, in device space whatever
// the user space of `cr`. Pieces wholly inside the device rectangle
// `covered` are left out, and so are the pixels inside the device rectangle
// `laid` (whole pixels), which the caller has laid already.
void putNinePieces(cairo_t* cr, const Bitmap& shadow, const NinePieceAxis& across,
                   const NinePieceAxis& down, double opacity = 1,
                   const base::Rect& covered = base::Rect(), const base::Rect& laid = base::Rect());

// The same pieces as the pixels a picture's pass lays under it, pixel for
// pixel what `putNinePieces` puts down.
Underlay ninePiecesUnderlay(const Bitmap& shadow, const NinePieceAxis& across,
                            const NinePieceAxis& down, double opacity = 1);

}  // namespace ui
