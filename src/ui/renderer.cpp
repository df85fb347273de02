#include "ui/renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/scheduler.h"
#include "ui/backdrop.h"
#include "ui/canvas.h"
#include "ui/hosting_view.h"
#include "ui/layer.h"
#include "ui/look_hash.h"
#include "ui/outline.h"
#include "ui/scaled_picture.h"
#include "ui/shape.h"
#include "ui/stretched_shadow.h"
#include "ui/text.h"
#include "ui/title_bar.h"
#include "ui/window.h"

namespace ui {

namespace {

// The device rectangle `r` of user space covers, where user space is a
// scale of the device's along its axes.
std::optional<base::Rect> onDeviceAxes(cairo_t* cr, const base::Rect& r) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0) return std::nullopt;
  double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
  cairo_user_to_device(cr, &x0, &y0);
  cairo_user_to_device(cr, &x1, &y1);
  return base::Rect{std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
}

// How a picture is drawn: at rest, from the copy of it nearest above the
// size it lands at (shrunk by at most half: sharp); moving, from the copy
// nearest that size either way (grown by at most a square root of two),
// which has up to four times fewer pixels to read, frame after frame, and
// looks the same in motion.
enum class Copy { above, nearest };

// A picture's shadow on whole device pixels, left for the picture's own
// pass to lay under it where the two meet (the pictures of a flight cover
// most of their shadows: those pixels are then read and written once).
struct ShadowUnder {
  Bitmap shadow;
  NinePieceAxis across, down;
  double opacity = 1;
  // Keeps the path the picture is drawn within.
  void put(cairo_t* cr, const base::Rect& laid = base::Rect()) const {
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_new_path(cr);
    putNinePieces(cr, shadow, across, down, opacity, base::Rect(), laid);
    cairo_new_path(cr);
    cairo_append_path(cr, path);
    cairo_path_destroy(path);
  }
};

// Paints a picture's pixels with their top left at the user origin, a pixel
// to a user unit, from the copy `choice` asks for, inside `area` on the
// device where known; else inside the current path.
// With `into`, nothing is painted: the picture is added to those to be laid
// in one pass, if it can be (false where it cannot).
bool paintPixels(cairo_t* cr, const Bitmap& b, double alpha, const std::optional<base::Rect>& area,
                 Copy choice, const ShadowUnder* under, std::vector<PictureToLay>* into = nullptr) {
  double ux = 1, uy = 0, vx = 0, vy = 1;
  cairo_user_to_device_distance(cr, &ux, &uy);
  cairo_user_to_device_distance(cr, &vx, &vy);
  const double fraction = std::max(std::hypot(ux, uy), std::hypot(vx, vy));
  const Bitmap copy = b.reduced(choice == Copy::nearest ? fraction * M_SQRT1_2 : fraction);
  cairo_save(cr);
  if (copy != b)
    cairo_scale(cr, static_cast<double>(b.pixelWidth()) / copy.pixelWidth(),
                static_cast<double>(b.pixelHeight()) / copy.pixelHeight());
  if (into) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_restore(cr);
    if (!area || m.xy != 0 || m.yx != 0 || m.xx == 0 || m.yy == 0) return false;
    std::optional<Underlay> pieces;
    if (under)
      pieces = ninePiecesUnderlay(under->shadow, under->across, under->down, under->opacity);
    into->push_back({copy, m.x0, m.y0, m.xx, m.yy, *area, std::min(alpha, 1.0), std::move(pieces)});
    return true;
  }
  if (area && under) {
    const Underlay pieces =
        ninePiecesUnderlay(under->shadow, under->across, under->down, under->opacity);
    if (const auto laid = paintScaledPictureOver(cr, copy, *area, std::min(alpha, 1.0), pieces)) {
      // What of the shadow the picture's pass did not reach.
      if (!layUnderlay(cr, pieces, *laid)) under->put(cr, *laid);
      cairo_new_path(cr);
      cairo_restore(cr);
      return true;
    }
  }
  if (under) under->put(cr);
  if (area && paintScaledPicture(cr, copy, *area, std::min(alpha, 1.0))) {
    cairo_new_path(cr);
    cairo_restore(cr);
    return true;
  }
  cairo_clip(cr);
  cairo_set_source_surface(cr, copy.surface(), 0, 0);
  // Within a halving of the copy: bilinear looks as good as cairo's wider
  // filter there, and has fast paths.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  if (alpha >= 1)
    cairo_paint(cr);
  else
    cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
  return true;
}

// With `into`, as paintPixels: false where the picture cannot join.
bool drawContents(cairo_t* cr, const LayerState& s, double alpha = 1, Copy choice = Copy::above,
                  const ShadowUnder* under = nullptr, std::vector<PictureToLay>* into = nullptr) {
  const Bitmap& b = s.contents;
  const base::Rect r = s.bounds;
  if (!b || r.isEmpty()) {
    if (into) return false;
    if (under) under->put(cr);
    return true;
  }
  const base::Size n = b.size();
  double sx = r.width() / n.width, sy = r.height() / n.height;
  double x = r.minX(), y = r.minY();
  switch (s.contentsGravity) {
    case ContentsGravity::resize:
      break;
    case ContentsGravity::resizeAspect:
    case ContentsGravity::resizeAspectFill:
      sx = sy =
          s.contentsGravity == ContentsGravity::resizeAspect ? std::min(sx, sy) : std::max(sx, sy);
      x = r.midX() - n.width * sx / 2;
      y = r.midY() - n.height * sy / 2;
      break;
    case ContentsGravity::center:
    case ContentsGravity::top:
    case ContentsGravity::bottom:
      sx = sy = 1;
      x = r.midX() - n.width / 2;
      y = r.midY() - n.height / 2;
      break;
  }
  cairo_save(cr);
  // The bounds clip the picture: kept as a path (paths live on the device)
  // for cairo to clip to where it paints.
  const std::optional<base::Rect> area = onDeviceAxes(cr, r);
  cairo_new_path(cr);
  addRect(cr, r);
  cairo_translate(cr, x, y);
  // Layer space is y-up unless flipped; a picture's rows run downwards.
  cairo_translate(cr, 0, n.height * sy);
  cairo_scale(cr, sx / b.scale(), -sy / b.scale());
  const bool done = paintPixels(cr, b, alpha, area, choice, under, into);
  cairo_restore(cr);
  return done;
}

// The contents in the layer's own space (y-down when the layer is flipped,
// like a picture), clipped to its rounded bounds when it masks. With
// `into`, as paintPixels (a picture clipped to rounded bounds cannot join).
bool drawOwnContents(cairo_t* cr, const Layer& layer, const LayerState& s, double alpha = 1,
                     Copy choice = Copy::above, const ShadowUnder* under = nullptr,
                     std::vector<PictureToLay>* into = nullptr) {
  if (into && s.masksToBounds && s.cornerRadius > 0) return false;
  cairo_save(cr);
  if (s.masksToBounds && s.cornerRadius > 0) {
    cairo_new_path(cr);
    addRoundedRect(cr, s.bounds, s.cornerRadius, s.cornerCurve);
    cairo_clip(cr);
  }
  if (layer.isGeometryFlipped()) {
    const base::Rect b = s.bounds;
    cairo_translate(cr, 0, b.minY() * 2 + b.height());
    cairo_scale(cr, 1, -1);
  }
  const bool done = drawContents(cr, s, alpha, choice, under, into);
  cairo_restore(cr);
  return done;
}

// A layer that shows nothing but a picture (a window's picture in a flight):
// its shadow is the picture's shape, the same at every transform, and one
// paint needs no offscreen group for its opacity.
bool isPlainPicture(const Layer& layer, const LayerState& s) {
  return s.contents && !layer.delegate() && layer.sublayers().empty() && s.borderWidth <= 0 &&
         s.backgroundColor.isClear() &&
         std::none_of(s.filters.begin(), s.filters.end(), [](const Filter& f) {
           return f.type == "gaussianBlur" && f.inputRadius > 0;
         });
}

void appendNumber(std::string& key, double v) {
  key += std::to_string(v);
  key += ',';
}

// A shadow's blur is three box passes; sampled at the density where its
// boxes are kBoxRadius pixels, they spread exactly as far as asked (finer
// samples only cost more: a shadow is smooth).
constexpr int kBoxRadius = 3;

// One axis of a picture's shadow. Where the picture's shape is the same all
// along the middle (a rectangle, rounded or not), the shadow is too, further
// than the blur's reach from its corners: the shape is then blurred with
// its middle taken out (`kept` long instead of `size`) and the middle of
// the shadow drawn by stretching the blur at the seam.
struct ShadowAxis {
  double size = 0;  // the layer's bounds along the axis
  double keep = 0;  // kept whole at either end when taken out
  double kept = 0;  // the blurred shape's length
  bool shapeChangesWithSize = true;

  ShadowAxis(double size, double corner, double spread, bool rectangular) : size(size) {
    keep = corner + 2 * spread;
    kept = rectangular && 2 * keep + 1 < size ? 2 * keep : size;
    // Taken out, the shape looks the same at any length: its ends are the
    // corners (the caller takes those in the blur's steps).
    shapeChangesWithSize = !(kept < size);
  }
  bool takenOut() const { return kept < size; }
  // Where the blurred shape's start along the axis lies, for each piece.
  struct Piece {
    double from, to;  // in the layer, from the bounds' start
    double shift;     // layer = blurred + shift, or
    bool stretched;   // the seam stretched over the piece
  };
  std::vector<Piece> pieces(double spread) const {
    if (!takenOut()) return {{-spread, size + spread, 0, false}};
    return {{-spread, keep, 0, false},
            {keep, size - keep, 0, true},
            {size - keep, size + spread, size - kept, false}};
  }
};

// Where a blur with its middle taken out, `length` pixels long, lands on
// the device along one axis, from `from` to `to` in device pixels: each end
// `endLength` long as it is (the far one at the far edge), the seam's line
// stretched over what lies between them.
std::optional<NinePieceAxis> deviceAxis(double from, double to, int length, double endLength) {
  const int end = std::clamp(static_cast<int>(std::lround(endLength)), 1, length / 2);
  const int first = static_cast<int>(std::lround(std::min(from, to)));
  const int last = static_cast<int>(std::lround(std::max(from, to)));
  const int middle = last - first - 2 * end;
  if (middle < 0) return std::nullopt;
  return NinePieceAxis{first, end, middle, end, length - end, end};
}

// Puts a kept shadow (the current point at the layer's start, offset
// applied) down at whole device pixels from a copy of it made at the
// device's density and orientation and kept with it: its corners copied as
// they are, its edges stretched from the seam's line, its middle filled.
// Resampling the whole blur at every draw costs several times as much; the
// shadow moves by under half a pixel, which a blur this wide hides. Only
// where the layer's space reaches the device without rotation or uneven
// scaling: false, with nothing drawn, elsewhere.
bool putAtDevicePixels(cairo_t* cr, const Bitmap& shadow, const ShadowAxis& across,
                       const ShadowAxis& down, double spread, double density, double opacity,
                       std::optional<ShadowUnder>* left) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  const double d = std::abs(m.xx);
  if (m.xy != 0 || m.yx != 0 || !(d > 0) || std::abs(std::abs(m.yy) - d) > 1e-9 * d) return false;
  const bool flipX = m.xx < 0, flipY = m.yy < 0;
  const int width = static_cast<int>(std::lround((across.kept + 2 * spread) * d));
  const int height = static_cast<int>(std::lround((down.kept + 2 * spread) * d));
  if (width < 2 || height < 2) return false;
  double x0 = -spread, y0 = -spread, x1 = across.size + spread, y1 = down.size + spread;
  cairo_user_to_device(cr, &x0, &y0);
  cairo_user_to_device(cr, &x1, &y1);
  // The ends reach as far in as the blur of the shape's corners and sides
  // does (`keep` from the shadow's start): past that the shadow is its
  // middle's, and a fill or a stretched line is cheaper than a copy.
  const auto x = deviceAxis(x0, x1, width, across.keep * d);
  const auto y = deviceAxis(y0, y1, height, down.keep * d);
  if (!x || !y) return false;

  std::string key = "device:";
  for (double v : {d, static_cast<double>(flipX), static_cast<double>(flipY)}) appendNumber(key, v);
  const Bitmap copy = shadow.derived(key, [&] {
    Bitmap out = Bitmap::create(width, height);
    cairo_t* g = cairo_create(out.surface());
    cairo_translate(g, flipX ? width : 0, flipY ? height : 0);
    cairo_scale(g, (flipX ? -d : d) / density, (flipY ? -d : d) / density);
    cairo_set_source_surface(g, shadow.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(g), CAIRO_FILTER_GOOD);
    cairo_paint(g);
    cairo_destroy(g);
    cairo_surface_flush(out.surface());
    return out;
  });

  if (left)
    left->emplace(ShadowUnder{copy, *x, *y, opacity});
  else
    putNinePieces(cr, copy, *x, *y, opacity);
  return true;
}

// Draws a plain picture's shadow from its shape blurred once in the layer's
// space (with the middle taken out) and kept with the picture; the blur and
// offset scale with the layer's transform, as a shadow drawn afresh does.
// Where it is put down on whole device pixels and `left` is given, it is
// left there for the picture's pass instead.
// Only leaving it is asked for (`onlyLeave`): false, with nothing drawn,
// where it cannot be left.
bool drawPictureShadow(cairo_t* cr, const Layer& layer, const LayerState& s,
                       std::optional<ShadowUnder>* left = nullptr, bool onlyLeave = false) {
  const LayerShadow& sh = s.shadow;
  const Color color = sh.color.opacity(sh.opacity);
  const double sigma = sh.radius / 2;
  // The area the blur spreads over, as an offscreen composite takes it.
  const double spread = 3 * sigma + 2;
  const base::Rect b = s.bounds;
  const Bitmap& picture = s.contents;
  const double pictureDensity = picture.scale() * std::max(b.width() / picture.size().width,
                                                           b.height() / picture.size().height);
  const double exact = std::sqrt(kBoxRadius * (kBoxRadius + 1.0));
  const double density = sigma > 0 ? std::min(pictureDensity, exact / sigma) : pictureDensity;
  const bool resized = s.contentsGravity == ContentsGravity::resize;
  // The shape is drawn from the copy of the picture nearest its size there:
  // its corners are that copy's, measured on far fewer pixels.
  const Bitmap shapeSource =
      resized ? picture.reduced(density * std::max(b.width() / picture.pixelWidth(),
                                                   b.height() / picture.pixelHeight()))
              : picture;
  const auto [cornerAcross, cornerDown] = resized ? shapeSource.cornerExtent() : std::pair{0, 0};
  const double rounding = s.masksToBounds ? s.cornerRadius : 0;
  // The blur samples the shape every 1 / density points: corners that differ
  // by less look the same in it. Taken in those steps (up), a resized
  // picture's corners, which shrink with it, give a shadow that is kept for
  // a stretch of sizes rather than made again at each one.
  const auto corner = [&](double c) { return std::ceil(c * density) / density; };
  const ShadowAxis across(
      b.width(), corner(std::max(rounding, cornerAcross * b.width() / shapeSource.pixelWidth())),
      spread, resized);
  const ShadowAxis down(
      b.height(), corner(std::max(rounding, cornerDown * b.height() / shapeSource.pixelHeight())),
      spread, resized);
  std::string key = "shadow:";
  for (double v :
       {across.shapeChangesWithSize ? b.width() : -across.kept,
        down.shapeChangesWithSize ? b.height() : -down.kept, static_cast<double>(s.contentsGravity),
        static_cast<double>(layer.isGeometryFlipped()), rounding,
        static_cast<double>(s.cornerCurve), color.r, color.g, color.b, color.a, sh.radius, density})
    appendNumber(key, v);
  const Bitmap shadow = picture.derived(key, [&] {
    const int w = static_cast<int>(std::ceil((across.kept + 2 * spread) * density));
    const int h = static_cast<int>(std::ceil((down.kept + 2 * spread) * density));
    const Bitmap shape = Bitmap::create(w, h);
    cairo_t* g = cairo_create(shape.surface());
    // The shape's ends, each from where it lies in the layer.
    for (const auto& x : across.pieces(spread))
      for (const auto& y : down.pieces(spread)) {
        if (x.stretched || y.stretched) continue;
        cairo_save(g);
        cairo_scale(g, density, density);
        cairo_translate(g, spread - x.shift - b.minX(), spread - y.shift - b.minY());
        cairo_rectangle(g, b.minX() + x.from, b.minY() + y.from, x.to - x.from, y.to - y.from);
        cairo_clip(g);
        drawOwnContents(g, layer, s);
        cairo_restore(g);
      }
    cairo_destroy(g);
    Bitmap out = Bitmap::create(w, h, density);
    cairo_t* sc = cairo_create(out.surface());
    cairo_set_source_rgba(sc, color.r, color.g, color.b, color.a);
    cairo_mask_surface(sc, shape.surface(), 0, 0);
    cairo_destroy(sc);
    blurImageSurface(out.surface(), sigma * density);
    cairo_surface_flush(out.surface());
    return out;
  });

  const double offsetY = layer.isGeometryFlipped() ? -sh.offset.height : sh.offset.height;
  // The pieces meet without antialiasing, so that no pixel is drawn twice.
  cairo_save(cr);
  cairo_translate(cr, b.minX() + sh.offset.width, b.minY() + offsetY);
  if (across.takenOut() && down.takenOut() &&
      putAtDevicePixels(cr, shadow, across, down, spread, density, s.opacity, left)) {
    cairo_restore(cr);
    return true;
  }
  if (onlyLeave) {
    cairo_restore(cr);
    return false;
  }
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  const int seamX =
      std::clamp(static_cast<int>((across.keep + spread) * density), 0, shadow.pixelWidth() - 1);
  const int seamY =
      std::clamp(static_cast<int>((down.keep + spread) * density), 0, shadow.pixelHeight() - 1);
  for (const auto& x : across.pieces(spread))
    for (const auto& y : down.pieces(spread)) {
      if (x.to <= x.from || y.to <= y.from) continue;
      cairo_save(cr);
      cairo_rectangle(cr, x.from, y.from, x.to - x.from, y.to - y.from);
      if (x.stretched && y.stretched) {
        // The middle is all one colour: a fill, not a resampled picture.
        const Color c = shadow.pixel(seamX, seamY);
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * s.opacity);
        cairo_fill(cr);
        cairo_restore(cr);
        continue;
      }
      // The part of the blur the piece shows: all of it, or the seam's line.
      const int px = x.stretched ? seamX : 0, py = y.stretched ? seamY : 0;
      cairo_surface_t* part = cairo_surface_create_for_rectangle(
          shadow.surface(), px, py, x.stretched ? 1 : shadow.pixelWidth(),
          y.stretched ? 1 : shadow.pixelHeight());
      cairo_pattern_t* pattern = cairo_pattern_create_for_surface(part);
      cairo_matrix_t m;
      cairo_matrix_init_identity(&m);
      // Layer (from the bounds' start) to the part's pixels.
      const double sx = x.stretched ? 1 / (x.to - x.from) : density;
      const double sy = y.stretched ? 1 / (y.to - y.from) : density;
      const double tx = x.stretched ? -x.from * sx : (spread - x.shift) * density;
      const double ty = y.stretched ? -y.from * sy : (spread - y.shift) * density;
      cairo_matrix_init(&m, sx, 0, 0, sy, tx, ty);
      cairo_pattern_set_matrix(pattern, &m);
      cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
      cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
      cairo_clip(cr);
      cairo_set_source(cr, pattern);
      cairo_paint_with_alpha(cr, s.opacity);
      cairo_restore(cr);
      cairo_pattern_destroy(pattern);
      cairo_surface_destroy(part);
    }
  cairo_restore(cr);
  return true;
}

// What part of a layer tree a draw paints (ContentPart), and whether it has
// come to the layer it is split at.
struct Span {
  ContentPart part;
  bool reached = false;
  // Whether what paints now (neither `at` nor an ancestor of it) is drawn.
  bool painting() const { return (part.kind == ContentPart::Kind::before) != reached; }
  bool holds(const Layer& layer) const {
    for (const Layer* l = part.at; l; l = l->superlayer())
      if (l == &layer) return true;
    return false;
  }
};

void drawLayer(cairo_t* cr, const Layer& layer, double now, Span* span);

// From the parent's space to the layer's: parent = position + T(q -
// anchor), with the sublayer space flipped when asked (steps that change
// nothing left out: they would not change the matrix either).
void enterLayerSpace(cairo_t* cr, const Layer& layer, const LayerState& s) {
  cairo_translate(cr, s.position.x, s.position.y);
  const Transform& t = s.transform;
  if (t.translateX != 0 || t.translateY != 0) cairo_translate(cr, t.translateX, t.translateY);
  if (t.rotation != 0) cairo_rotate(cr, t.rotation);
  if (t.scaleX != 1 || t.scaleY != 1)
    cairo_scale(cr, t.scaleX == 0 ? 1e-9 : t.scaleX, t.scaleY == 0 ? 1e-9 : t.scaleY);
  const base::Rect b = s.bounds;
  cairo_translate(cr, -(b.minX() + s.anchorPoint.x * b.width()),
                  -(b.minY() + s.anchorPoint.y * b.height()));
  if (layer.isGeometryFlipped()) {
    cairo_translate(cr, 0, 2 * b.minY() + b.height());
    cairo_scale(cr, 1, -1);
  }
}

// Whether a sublayer joins its siblings' pictures laid in one pass.
enum class Joins { drawsNothing, joins, drawsApart };

// Most layers are not plain pictures: told from the model alone.
bool mayShowPictureAlone(const Layer* layer) {
  return !layer->delegate() && layer->sublayers().empty() && layer->model().contents;
}

// A plain picture with its shadow, as drawLayer puts it down, added to
// `into` instead (nothing drawn).
Joins joinPictures(cairo_t* cr, const Layer& layer, double now, std::vector<PictureToLay>& into) {
  if (!mayShowPictureAlone(&layer)) return Joins::drawsApart;
  const LayerState& model = layer.model();
  std::optional<LayerState> animated;
  if (layer.hasAnimations()) animated = layer.presentation(now);
  const LayerState& s = animated ? *animated : model;
  if (s.hidden || s.opacity <= 0) return Joins::drawsNothing;
  if (!isPlainPicture(layer, s) || (s.masksToBounds && s.cornerRadius > 0))
    return Joins::drawsApart;
  cairo_save(cr);
  enterLayerSpace(cr, layer, s);
  std::optional<ShadowUnder> under;
  const bool joins =
      (!(s.shadow.opacity > 0) || (drawPictureShadow(cr, layer, s, &under, true) && under)) &&
      drawOwnContents(cr, layer, s, s.opacity, animated ? Copy::nearest : Copy::above,
                      under ? &*under : nullptr, &into);
  cairo_restore(cr);
  // The path is no part of the saved state: none is left, as the picture's
  // own pass leaves none.
  cairo_new_path(cr);
  return joins ? Joins::joins : Joins::drawsApart;
}

// Sibling layers in order; runs of plain pictures (a flight's windows,
// overlapping several deep) laid in one pass, row by row, where they can be.
void drawInOrder(cairo_t* cr, const std::vector<const Layer*>& layers, double now) {
  // Where no layer shows a picture alone, or the target or the clip rule
  // the pass out, nothing is gathered in vain.
  if (std::none_of(layers.begin(), layers.end(), mayShowPictureAlone) ||
      !picturesLayInOnePass(cr)) {
    for (const Layer* l : layers) drawLayer(cr, *l, now, nullptr);
    return;
  }
  std::vector<PictureToLay> pictures;
  std::vector<const Layer*> run;
  const auto layRun = [&] {
    if (!run.empty() && !paintScaledPicturesInOnePass(cr, pictures))
      for (const Layer* l : run) drawLayer(cr, *l, now, nullptr);
    run.clear();
    pictures.clear();
  };
  for (const Layer* l : layers) {
    switch (joinPictures(cr, *l, now, pictures)) {
      case Joins::drawsNothing:
        break;
      case Joins::joins:
        run.push_back(l);
        break;
      case Joins::drawsApart:
        layRun();
        drawLayer(cr, *l, now, nullptr);
        break;
    }
  }
  layRun();
}

bool byDepth(const std::shared_ptr<Layer>& a, const std::shared_ptr<Layer>& b) {
  return a->model().zPosition < b->model().zPosition;
}

// The sublayers back to front: as they are unless their z positions say
// otherwise.
void drawSublayers(cairo_t* cr, const Layer& layer, double now, Span* span) {
  const auto& subs = layer.sublayers();
  if (subs.empty()) return;
  // Those the delegate put down at their places in its own drawing.
  const LayerDelegate* d = layer.delegate();
  const auto drawn = [d](const Layer& sub) { return d && d->drawsSublayer(sub); };
  const bool inOrder = std::is_sorted(subs.begin(), subs.end(), byDepth);
  if (span && inOrder) {
    for (const auto& sub : subs)
      if (!drawn(*sub)) drawLayer(cr, *sub, now, span);
    return;
  }
  std::vector<const Layer*> sorted;
  sorted.reserve(subs.size());
  for (const auto& l : subs)
    if (!drawn(*l)) sorted.push_back(l.get());
  if (!inOrder)
    std::stable_sort(sorted.begin(), sorted.end(), [](const Layer* a, const Layer* b) {
      return a->model().zPosition < b->model().zPosition;
    });
  if (!span) return drawInOrder(cr, sorted, now);
  for (const Layer* sub : sorted) drawLayer(cr, *sub, now, span);
}

// A layer's own drawing and its sublayers'. With a span, the layer holds the
// layer the span is split at: its own drawing paints before that, its
// border after.
void drawLayerBody(cairo_t* cr, const Layer& layer, const LayerState& s, double now, Span* span) {
  const base::Rect b = s.bounds;
  const bool rounded = s.cornerRadius > 0;
  if (s.masksToBounds) {
    cairo_new_path(cr);
    addRoundedRect(cr, b, s.cornerRadius, s.cornerCurve);
    cairo_clip(cr);
  }
  if (!span || span->painting()) {
    if (!s.backgroundColor.isClear()) {
      cairo_new_path(cr);
      if (rounded)
        addRoundedRect(cr, b, s.cornerRadius, s.cornerCurve);
      else
        addRect(cr, b);
      const Color& c = s.backgroundColor;
      cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
      cairo_fill(cr);
    }
    if (s.contents) {
      // A flipped layer's own space is y-down, like a picture.
      if (layer.isGeometryFlipped()) {
        cairo_save(cr);
        cairo_translate(cr, 0, b.minY() * 2 + b.height());
        cairo_scale(cr, 1, -1);
        drawContents(cr, s);
        cairo_restore(cr);
      } else {
        drawContents(cr, s);
      }
    }
    if (const LayerDelegate* d = layer.delegate(); d && d->drawsContent()) {
      cairo_save(cr);
      d->drawLayer(layer, cr);
      cairo_restore(cr);
    }
  }
  drawSublayers(cr, layer, now, span);
  if (s.borderWidth > 0 && (!span || span->painting())) {
    cairo_new_path(cr);
    addRoundedRect(cr,
                   b.insetBy(s.borderWidth / 2, s.borderWidth / 2).isNull()
                       ? b
                       : b.insetBy(s.borderWidth / 2, s.borderWidth / 2),
                   s.cornerRadius, s.cornerCurve);
    cairo_set_source_rgba(cr, s.borderColor.r, s.borderColor.g, s.borderColor.b, s.borderColor.a);
    cairo_set_line_width(cr, s.borderWidth);
    cairo_stroke(cr);
  }
}

// Draws a layer tree, or the part of it a span asks for.
void drawLayer(cairo_t* cr, const Layer& layer, double now, Span* span) {
  if (span && !span->holds(layer)) {
    // All of it paints on one side of the split.
    if (span->painting()) drawLayer(cr, layer, now, nullptr);
    return;
  }
  // Without animations the presentation is the model: no copy.
  std::optional<LayerState> animated;
  if (layer.hasAnimations()) animated = layer.presentation(now);
  const LayerState& s = animated ? *animated : layer.model();
  if (s.hidden || s.opacity <= 0) return;
  // A layer placed where no number reaches (a size past the doubles') is
  // not drawn, nor anything in it.
  const Transform& t = s.transform;
  if (!allFinite(s.position.x, s.position.y, s.anchorPoint.x, s.anchorPoint.y, t.translateX,
                 t.translateY, t.scaleX, t.scaleY, t.rotation) ||
      !isFiniteRect(s.bounds))
    return;
  if (span && span->part.at == &layer) {
    span->reached = true;
    if (span->part.kind == ContentPart::Kind::before) return;
    span = nullptr;
  }
  // Nothing to draw (a transparent tracking view): not even a matrix to set.
  if (layer.sublayers().empty() && !s.contents && s.backgroundColor.isClear() &&
      s.borderWidth <= 0 && (!layer.delegate() || !layer.delegate()->drawsContent()))
    return;
  // Only a clip or a stroke's width outlasts the layer's drawing but for the
  // matrix (what else it sets, everything sets before use).
  const bool saves = s.masksToBounds || s.borderWidth > 0;
  cairo_matrix_t outer;
  if (saves)
    cairo_save(cr);
  else
    cairo_get_matrix(cr, &outer);
  enterLayerSpace(cr, layer, s);
  const base::Rect b = s.bounds;
  if (isPlainPicture(layer, s)) {
    // A rounded mask clips the picture, not its shadow: that shadow goes
    // down on its own.
    const bool shares = !(s.masksToBounds && s.cornerRadius > 0);
    std::optional<ShadowUnder> under;
    if (s.shadow.opacity > 0) drawPictureShadow(cr, layer, s, shares ? &under : nullptr);
    drawOwnContents(cr, layer, s, s.opacity, animated ? Copy::nearest : Copy::above,
                    under ? &*under : nullptr);
    if (saves)
      cairo_restore(cr);
    else
      cairo_set_matrix(cr, &outer);
    return;
  }
  Composite effects;
  effects.opacity = s.opacity;
  for (const Filter& f : s.filters)
    if (f.type == "gaussianBlur") effects.blurRadius = std::max(effects.blurRadius, f.inputRadius);
  if (s.shadow.opacity > 0)
    effects.shadow =
        DropShadow{s.shadow.color.opacity(s.shadow.opacity),
                   s.shadow.radius,
                   {s.shadow.offset.width,
                    layer.isGeometryFlipped() ? -s.shadow.offset.height : s.shadow.offset.height}};
  // Split layers composite plainly (whoever splits checks).
  if (effects.isPlain() || span)
    drawLayerBody(cr, layer, s, now, span);
  else
    drawComposited(cr, b, effects, [&] { drawLayerBody(cr, layer, s, now, nullptr); });
  if (saves)
    cairo_restore(cr);
  else
    cairo_set_matrix(cr, &outer);
}

}  // namespace

void drawLayerTree(cairo_t* cr, const Layer& layer, double now) {
  drawLayer(cr, layer, now, nullptr);
}

void drawWindowContent(cairo_t* cr, const Window& window, ContentPart part) {
  const base::Rect f = window.frame();
  const auto& content = window.contentView();
  Span span{part};
  Span* split = part.kind == ContentPart::Kind::all ? nullptr : &span;
  cairo_save(cr);
  // Window space is y-up.
  cairo_translate(cr, 0, f.height());
  cairo_scale(cr, 1, -1);
  if (window.isOpaque() && !window.backgroundColor().isClear() && (!split || split->painting())) {
    const Color c = window.backgroundColor();
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    addRect(cr, {0, 0, f.width(), f.height()});
    cairo_fill(cr);
  }
  if (content) {
    content->layoutSubtreeIfNeeded();
    drawLayer(cr, *content->layer(), currentMediaTime(), split);
  }
  cairo_restore(cr);
  // Over the content, with what paints last.
  if (part.kind != ContentPart::Kind::before) drawTitleBar(cr, window);
}

namespace {

// The device scale when user space maps to it by a scale alone and the
// origin lands on a whole pixel (a window's kept picture can then be put
// down as it is).
std::optional<double> wholePixelScale(cairo_t* cr) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0 || m.xx != m.yy || m.xx <= 0) return std::nullopt;
  // Within what a position put on a whole pixel in user space keeps of it.
  if (std::abs(m.x0 - std::round(m.x0)) > 1e-6 || std::abs(m.y0 - std::round(m.y0)) > 1e-6)
    return std::nullopt;
  return m.xx;
}

// `r` moved so that its top left lies on a whole device pixel, as the window
// server puts windows; unmoved where the user space is not a plain scale of
// the device's.
base::Rect onWholePixels(cairo_t* cr, const base::Rect& r) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0 || m.xx != m.yy || m.xx <= 0) return r;
  double x = r.minX(), y = r.minY();
  cairo_user_to_device(cr, &x, &y);
  if (x == std::round(x) && y == std::round(y)) return r;
  x = std::round(x), y = std::round(y);
  cairo_device_to_user(cr, &x, &y);
  return {x, y, r.width(), r.height()};
}

// How far a shadow's blur spreads past its shape, in device pixels, as an
// offscreen composite takes it.
int shadowMargin(const DropShadow& sh, double scale) {
  return static_cast<int>(std::ceil((3 * sh.radius / 2 + 2) * scale));
}

// The blurred shadow of a shape `draw` paints into a surface of the shape's
// device size grown by `margin` on every side (its origin at the margin).
Bitmap blurredShadow(int width, int height, int margin, const DropShadow& sh, double scale,
                     const std::function<void(cairo_t*)>& draw) {
  const Bitmap shape = Bitmap::create(width + 2 * margin, height + 2 * margin);
  cairo_t* g = cairo_create(shape.surface());
  draw(g);
  cairo_destroy(g);
  Bitmap out = Bitmap::create(shape.pixelWidth(), shape.pixelHeight());
  cairo_t* sc = cairo_create(out.surface());
  cairo_set_source_rgba(sc, sh.color.r, sh.color.g, sh.color.b, sh.color.a);
  cairo_mask_surface(sc, shape.surface(), 0, 0);
  cairo_destroy(sc);
  blurImageSurface(out.surface(), sh.radius * scale / 2);
  cairo_surface_flush(out.surface());
  return out;
}

// Puts a kept shadow down with its shape's top left at the whole device
// pixel (x, y), moved by the shadow's offset.
void putShadow(cairo_t* cr, const Bitmap& shadow, int margin, double x, double y,
               const DropShadow& sh, double opacity) {
  double sx = sh.offset.width, sy = sh.offset.height;
  cairo_user_to_device_distance(cr, &sx, &sy);
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, shadow.surface(), x - margin + sx, y - margin + sy);
  if (opacity >= 1)
    cairo_paint(cr);
  else
    cairo_paint_with_alpha(cr, opacity);
  cairo_restore(cr);
}

std::string shadowKey(const char* kind, const DropShadow& sh, std::initializer_list<double> more) {
  std::string key = kind;
  for (double v : {sh.color.r, sh.color.g, sh.color.b, sh.color.a, sh.radius}) appendNumber(key, v);
  for (double v : more) appendNumber(key, v);
  return key;
}

// Draws one of the program's windows; returns the kept picture it was put
// down from (none when it was drawn afresh).
Bitmap drawOwnWindow(cairo_t* cr, const Window& window) {
  const base::Rect f = window.frame();
  Composite e;
  e.opacity = window.alphaValue();
  if (window.hasShadow()) e.shadow = DropShadow{Color::black().opacity(0.3), 12, {0, 6}};
  // Composed from the window's kept picture, with only what changed drawn
  // again; drawn afresh where the picture would have to be resampled.
  const std::optional<double> scale = wholePixelScale(cr);
  if (scale && e.shadow) {
    // The shadow is kept with the picture (it goes when the picture changes).
    if (e.opacity <= 0) return {};
    const Bitmap picture = renderWindow(window, *scale);
    double x = 0, y = 0;
    cairo_user_to_device(cr, &x, &y);
    x = std::round(x), y = std::round(y);
    const DropShadow& sh = *e.shadow;
    const int margin = shadowMargin(sh, *scale);
    const Bitmap shadow = picture.derived(shadowKey("window shadow:", sh, {*scale}), [&] {
      return blurredShadow(picture.pixelWidth(), picture.pixelHeight(), margin, sh, *scale,
                           [&](cairo_t* g) {
                             cairo_set_source_surface(g, picture.surface(), margin, margin);
                             cairo_paint(g);
                           });
    });
    putShadow(cr, shadow, margin, x, y, sh, e.opacity);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, picture.surface(), x, y);
    if (e.opacity >= 1)
      cairo_paint(cr);
    else
      cairo_paint_with_alpha(cr, e.opacity);
    cairo_restore(cr);
    return picture;
  }
  Bitmap picture;
  drawComposited(cr, {0, 0, f.width(), f.height()}, e, [&] {
    if (!scale) return drawWindowContent(cr, window);
    picture = renderWindow(window, *scale);
    double x = 0, y = 0;
    cairo_user_to_device(cr, &x, &y);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, picture.surface(), std::round(x), std::round(y));
    cairo_paint(cr);
    cairo_restore(cr);
  });
  return picture;
}

// A window drawn without its owner's face: its body and a plain title bar.
void drawPlainFace(cairo_t* cr, const ForeignWindow& w, const base::Rect& at) {
  const double titleBar = std::min(28.0, at.height());
  cairo_set_source_rgba(cr, 0.9, 0.9, 0.9, 1);
  cairo_rectangle(cr, at.minX(), at.minY(), at.width(), titleBar);
  cairo_fill(cr);
  const Color lights[3] = {Color::rgb(1, 0.37, 0.34), Color::rgb(1, 0.74, 0.18),
                           Color::rgb(0.16, 0.79, 0.25)};
  for (int i = 0; i < 3; ++i) {
    cairo_arc(cr, at.minX() + 14 + 20 * i, at.minY() + titleBar / 2, 6, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, lights[i].r, lights[i].g, lights[i].b, 1);
    cairo_fill(cr);
  }
  if (!w.title.empty()) {
    TextStyle style{Font::system(13, FontWeight::semibold), 1, Truncation::tail,
                    TextAlignment::center};
    const double width = std::max(0.0, at.width() - 140);
    const base::Size s = measureText(w.title, style, width);
    drawText(cr, w.title, style, Color::black().opacity(0.75),
             {at.minX() + 70, at.minY() + (titleBar - s.height) / 2, width, s.height});
  }
}

void drawForeign(cairo_t* cr, const ForeignWindow& w, const base::Rect& at, bool withShadow) {
  // Its corners' radius; its outline runs straight from twice that in.
  constexpr double kCornerRadius = 10;
  const DropShadow sh{Color::black().opacity(0.35), 14, {0, 8}};
  const auto body = [&](cairo_t* c) {
    cairo_new_path(c);
    addRoundedRect(c, at, kCornerRadius, CornerCurve::continuous);
    cairo_set_source_rgba(c, w.color.r, w.color.g, w.color.b, w.color.a);
    cairo_fill(c);
  };
  if (!withShadow) {
    body(cr);
  } else if (drawStretchedShadow(
                 cr, at, 2 * kCornerRadius, sh,
                 LookHash().add(kCornerRadius).add(w.color.a).value(), body,
                 // An opaque body hides the shadow's middle.
                 w.color.a >= 1 ? std::optional(at.insetBy(2 * kCornerRadius, 2 * kCornerRadius))
                                : std::nullopt)) {
    body(cr);
  } else {
    drawComposited(cr, at, {1, 0, sh}, [&] { body(cr); });
  }
  cairo_save(cr);
  cairo_new_path(cr);
  addRoundedRect(cr, at, kCornerRadius, CornerCurve::continuous);
  cairo_clip(cr);
  if (w.face)
    w.face(cr, at);
  else
    drawPlainFace(cr, w, at);
  if (w.swatch) {
    const double titleBar = std::min(28.0, at.height());
    const base::Rect well{at.minX() + 12, at.minY() + titleBar + 12, std::max(0.0, at.width() - 24),
                          std::min(36.0, std::max(0.0, at.height() - titleBar - 24))};
    cairo_rectangle(cr, well.minX(), well.minY(), well.width(), well.height());
    cairo_set_source_rgba(cr, w.swatch->r, w.swatch->g, w.swatch->b, w.swatch->a);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  cairo_new_path(cr);
  addRoundedRect(cr, at.insetBy(0.5, 0.5).isNull() ? at : at.insetBy(0.5, 0.5), kCornerRadius,
                 CornerCurve::continuous);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

Bitmap makeCanvas(base::Size size, double scale, cairo_t*& cr) {
  Bitmap b = Bitmap::create(static_cast<int>(std::ceil(size.width * scale)),
                            static_cast<int>(std::ceil(size.height * scale)), scale);
  cr = cairo_create(b.surface());
  cairo_scale(cr, scale, scale);
  return b;
}

}  // namespace

Bitmap renderScene(const ScreenScene& scene) {
  cairo_t* cr;
  Bitmap out = makeCanvas(scene.frame.size, scene.scale, cr);
  drawScene(cr, scene);
  cairo_destroy(cr);
  cairo_surface_flush(out.surface());
  return out;
}

namespace {

// Screen coordinates (y up) to the picture's (y down).
base::Rect inScene(const ScreenScene& scene, const base::Rect& frame) {
  return {frame.minX() - scene.frame.minX(), scene.frame.maxY() - frame.maxY(), frame.width(),
          frame.height()};
}

// Draws the first `count` items over the ground. Behind a glass, windows are
// drawn afresh and nothing is blurred; else each of the program's windows
// shows what was drawn before it blurred through its glass, kept by `behind`,
// the key of that, which grows with each item.
void drawItems(cairo_t* cr, const ScreenScene& scene, const SceneGround* ground, std::size_t count,
               bool isBehind, Behind* behind) {
  if (isBehind && ground && ground->paint) ground->paint(cr);
  const Color& w = scene.wallpaper;
  cairo_set_source_rgba(cr, w.r, w.g, w.b, w.a);
  cairo_paint(cr);
  // Whether what was drawn so far can be told by a key.
  bool keyed = !ground || ground->key.has_value();
  LookHash key;
  key.add(ground ? ground->key.value_or(0) : 0).add(scene.frame).add(w);
  count = std::min(count, scene.items.size());
  // Behind a glass only the few windows under it are drawn.
  base::Rect kept;
  if (isBehind) {
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    kept = {x0, y0, x1 - x0, y1 - y0};
  }
  for (std::size_t i = 0; i < count; ++i) {
    const SceneItem& item = scene.items[i];
    if (const auto* f = std::get_if<ForeignWindow>(&item.content)) {
      const base::Rect at = inScene(scene, f->frame);
      if (!isBehind || at.intersects(kept)) drawForeign(cr, *f, at, !isBehind);
      if (behind) {
        key.add(f->frame).add(std::string_view(f->title)).add(f->color).add(f->faceKey);
        if (f->swatch) key.add(*f->swatch);
      }
    } else if (const Window* win = std::get<const Window*>(item.content)) {
      if (!win->isVisible()) continue;
      const base::Rect frame = inScene(scene, win->frame());
      if (isBehind) {
        if (!frame.intersects(kept)) continue;
        cairo_save(cr);
        cairo_translate(cr, frame.minX(), frame.minY());
        drawComposited(cr, {0, 0, frame.width(), frame.height()}, {win->alphaValue()},
                       [&] { drawWindowContent(cr, *win); });
        cairo_restore(cr);
        continue;
      }
      // At a scale that lands it between pixels (the live window's) it is
      // still put down from its kept picture, not drawn afresh each time.
      const base::Rect at = onWholePixels(cr, frame);
      if (behind) {
        behind->screen = {0, 0, scene.frame.width(), scene.frame.height()};
        behind->key = keyed ? std::optional(key.value()) : std::nullopt;
        behind->paint = [&scene, ground, i](cairo_t* g) {
          drawItems(g, scene, ground, i, true, nullptr);
        };
        // What lies behind shows through a window within its frame only,
        // also under a glass view that reaches past it.
        cairo_save(cr);
        cairo_new_path(cr);
        addRect(cr, at);
        cairo_clip(cr);
        drawBackdrops(cr, backdropsOf(*win), at.origin, *behind);
        cairo_restore(cr);
      }
      cairo_save(cr);
      cairo_translate(cr, at.minX(), at.minY());
      const Bitmap picture = drawOwnWindow(cr, *win);
      cairo_restore(cr);
      if (!behind) continue;
      // What a window drawn afresh shows cannot be told by a key.
      keyed = keyed && picture;
      if (!keyed) continue;
      key.add(at).add(win->alphaValue()).add(static_cast<const void*>(picture.surface()));
      behind->pictures.push_back(picture);
    }
  }
  if (behind) behind->key = keyed ? std::optional(key.value()) : std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> drawScene(cairo_t* cr, const ScreenScene& scene,
                                       const SceneGround* ground) {
  Behind behind;
  drawItems(cr, scene, ground, scene.items.size(), false, &behind);
  return behind.key;
}

void drawSceneBehind(cairo_t* cr, const ScreenScene& scene, std::size_t items) {
  drawItems(cr, scene, nullptr, items, true, nullptr);
}

Bitmap renderWindow(const Window& window, double scale) {
  return window.backingStore().draw(window, scale);
}

Bitmap renderView(NativeView& view, double scale) {
  view.layoutSubtreeIfNeeded();
  cairo_t* cr;
  const base::Size size = view.frame().size;
  Bitmap out = makeCanvas(size, scale, cr);
  // Drawn as a window's content view: y-up space with the view at the origin.
  cairo_translate(cr, 0, size.height);
  cairo_scale(cr, 1, -1);
  cairo_translate(cr, -view.frame().minX(), -view.frame().minY());
  const bool flipped = view.layer()->isGeometryFlipped();
  view.layer()->setGeometryFlipped(view.isFlipped());
  drawLayerTree(cr, *view.layer(), currentMediaTime());
  view.layer()->setGeometryFlipped(flipped);
  cairo_destroy(cr);
  cairo_surface_flush(out.surface());
  return out;
}

Bitmap renderView(const View& view, base::Size size, double scale, Color background) {
  auto host = std::make_shared<HostingView>(view);
  host->setFrame({0, 0, size.width, size.height});
  host->update();
  cairo_t* cr;
  Bitmap out = makeCanvas(size, scale, cr);
  if (!background.isClear()) {
    cairo_set_source_rgba(cr, background.r, background.g, background.b, background.a);
    cairo_paint(cr);
  }
  host->draw(cr);
  cairo_destroy(cr);
  cairo_surface_flush(out.surface());
  return out;
}

base::Rect boxUnder(const cairo_matrix_t& m, const base::Rect& r) {
  if (r.isNull()) return r;
  double xs[4] = {r.minX(), r.maxX(), r.minX(), r.maxX()};
  double ys[4] = {r.minY(), r.minY(), r.maxY(), r.maxY()};
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (int i = 0; i < 4; ++i) {
    cairo_matrix_transform_point(&m, &xs[i], &ys[i]);
    x0 = std::min(x0, xs[i]), x1 = std::max(x1, xs[i]);
    y0 = std::min(y0, ys[i]), y1 = std::max(y1, ys[i]);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace ui
