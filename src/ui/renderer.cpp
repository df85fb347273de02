#include "ui/renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "ui/canvas.h"
#include "ui/hosting_view.h"
#include "ui/layer.h"
#include "ui/shape.h"
#include "ui/text.h"
#include "ui/window.h"

namespace ui {

namespace {

// Paints a picture's pixels with their top left at the user origin, a pixel
// to a user unit, from the copy of it nearest above the size it lands at.
void paintPixels(cairo_t* cr, const Bitmap& b, double alpha) {
  double ux = 1, uy = 0, vx = 0, vy = 1;
  cairo_user_to_device_distance(cr, &ux, &uy);
  cairo_user_to_device_distance(cr, &vx, &vy);
  const Bitmap copy = b.reduced(std::max(std::hypot(ux, uy), std::hypot(vx, vy)));
  cairo_save(cr);
  if (copy != b)
    cairo_scale(cr, static_cast<double>(b.pixelWidth()) / copy.pixelWidth(),
                static_cast<double>(b.pixelHeight()) / copy.pixelHeight());
  cairo_set_source_surface(cr, copy.surface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  if (alpha >= 1)
    cairo_paint(cr);
  else
    cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

void drawContents(cairo_t* cr, const LayerState& s, double alpha = 1) {
  const Bitmap& b = s.contents;
  const base::Rect r = s.bounds;
  if (!b || r.isEmpty()) return;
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
  cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
  cairo_clip(cr);
  cairo_translate(cr, x, y);
  // Layer space is y-up unless flipped; a picture's rows run downwards.
  cairo_translate(cr, 0, n.height * sy);
  cairo_scale(cr, sx / b.scale(), -sy / b.scale());
  paintPixels(cr, b, alpha);
  cairo_restore(cr);
}

// The contents in the layer's own space (y-down when the layer is flipped,
// like a picture), clipped to its rounded bounds when it masks.
void drawOwnContents(cairo_t* cr, const Layer& layer, const LayerState& s, double alpha = 1) {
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
  drawContents(cr, s, alpha);
  cairo_restore(cr);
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

void appendDouble(std::string& key, double v) {
  key += std::to_string(v);
  key += ',';
}

// Shadows are smooth: a few samples across the blur's deviation draw them
// as well as the device pixels would.
constexpr double kShadowSamplesPerSigma = 4;

// Draws a plain picture's shadow from a blurred copy of its shape made once
// in the layer's space and kept with the picture; the blur and offset then
// scale with the layer's transform, as a shadow drawn afresh does.
void drawPictureShadow(cairo_t* cr, const Layer& layer, const LayerState& s) {
  const LayerShadow& sh = s.shadow;
  const Color color = sh.color.opacity(sh.opacity);
  const double sigma = sh.radius / 2;
  // The area the blur spreads over, as an offscreen composite takes it.
  const double grow = 3 * sigma + 2;
  const base::Rect b = s.bounds;
  const base::Rect area = b.insetBy(-grow, -grow);
  const double pictureDensity =
      s.contents.scale() *
      std::max(b.width() / s.contents.size().width, b.height() / s.contents.size().height);
  const double density =
      sigma > 0 ? std::min(pictureDensity, kShadowSamplesPerSigma / sigma) : pictureDensity;
  std::string key = "shadow:";
  for (double v :
       {b.width(), b.height(), static_cast<double>(s.contentsGravity),
        static_cast<double>(layer.isGeometryFlipped()), s.masksToBounds ? s.cornerRadius : 0,
        static_cast<double>(s.cornerCurve), color.r, color.g, color.b, color.a, sh.radius, density})
    appendDouble(key, v);
  const Bitmap shadow = s.contents.derived(key, [&] {
    const int w = static_cast<int>(std::ceil(area.width() * density));
    const int h = static_cast<int>(std::ceil(area.height() * density));
    const Bitmap shape = Bitmap::create(w, h);
    cairo_t* g = cairo_create(shape.surface());
    cairo_scale(g, density, density);
    cairo_translate(g, -area.minX(), -area.minY());
    drawOwnContents(g, layer, s);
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
  cairo_save(cr);
  cairo_translate(cr, area.minX() + sh.offset.width, area.minY() + offsetY);
  cairo_scale(cr, 1 / density, 1 / density);
  paintPixels(cr, shadow, s.opacity);
  cairo_restore(cr);
}

void drawLayerBody(cairo_t* cr, const Layer& layer, const LayerState& s, double now) {
  const base::Rect b = s.bounds;
  const bool rounded = s.cornerRadius > 0;
  if (s.masksToBounds) {
    cairo_new_path(cr);
    addRoundedRect(cr, b, s.cornerRadius, s.cornerCurve);
    cairo_clip(cr);
  }
  if (!s.backgroundColor.isClear()) {
    cairo_new_path(cr);
    if (rounded)
      addRoundedRect(cr, b, s.cornerRadius, s.cornerCurve);
    else
      cairo_rectangle(cr, b.minX(), b.minY(), b.width(), b.height());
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
  if (const LayerDelegate* d = layer.delegate()) {
    cairo_save(cr);
    d->drawLayer(layer, cr);
    cairo_restore(cr);
  }
  std::vector<const Layer*> subs;
  for (const auto& l : layer.sublayers()) subs.push_back(l.get());
  std::stable_sort(subs.begin(), subs.end(), [](const Layer* a, const Layer* b) {
    return a->model().zPosition < b->model().zPosition;
  });
  for (const Layer* sub : subs) drawLayerTree(cr, *sub, now);
  if (s.borderWidth > 0) {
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

}  // namespace

void drawLayerTree(cairo_t* cr, const Layer& layer, double now) {
  const LayerState s = layer.presentation(now);
  if (s.hidden || s.opacity <= 0) return;
  cairo_save(cr);
  // parent = position + T(q - anchor), with the sublayer space flipped when asked.
  cairo_translate(cr, s.position.x, s.position.y);
  const Transform& t = s.transform;
  cairo_translate(cr, t.translateX, t.translateY);
  cairo_rotate(cr, t.rotation);
  cairo_scale(cr, t.scaleX == 0 ? 1e-9 : t.scaleX, t.scaleY == 0 ? 1e-9 : t.scaleY);
  const base::Rect b = s.bounds;
  cairo_translate(cr, -(b.minX() + s.anchorPoint.x * b.width()),
                  -(b.minY() + s.anchorPoint.y * b.height()));
  if (layer.isGeometryFlipped()) {
    cairo_translate(cr, 0, 2 * b.minY() + b.height());
    cairo_scale(cr, 1, -1);
  }
  if (isPlainPicture(layer, s)) {
    if (s.shadow.opacity > 0) drawPictureShadow(cr, layer, s);
    drawOwnContents(cr, layer, s, s.opacity);
    cairo_restore(cr);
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
  drawComposited(cr, b, effects, [&] { drawLayerBody(cr, layer, s, now); });
  cairo_restore(cr);
}

namespace {

// Draws a window whose bottom-left corner is at the origin of a y-down
// user space shifted so that the window's top edge is at y = 0.
void drawWindowContent(cairo_t* cr, const Window& window) {
  const base::Rect f = window.frame();
  const auto& content = window.contentView();
  cairo_save(cr);
  // Window space is y-up.
  cairo_translate(cr, 0, f.height());
  cairo_scale(cr, 1, -1);
  if (window.isOpaque() && !window.backgroundColor().isClear()) {
    const Color c = window.backgroundColor();
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    cairo_rectangle(cr, 0, 0, f.width(), f.height());
    cairo_fill(cr);
  }
  if (content) {
    content->layoutSubtreeIfNeeded();
    drawLayerTree(cr, *content->layer(), currentMediaTime());
  }
  cairo_restore(cr);
}

void drawOwnWindow(cairo_t* cr, const Window& window) {
  const base::Rect f = window.frame();
  Composite e;
  e.opacity = window.alphaValue();
  if (window.hasShadow()) e.shadow = DropShadow{Color::black().opacity(0.3), 12, {0, 6}};
  drawComposited(cr, {0, 0, f.width(), f.height()}, e, [&] { drawWindowContent(cr, window); });
}

void drawForeign(cairo_t* cr, const ForeignWindow& w, const base::Rect& at) {
  const double titleBar = std::min(28.0, at.height());
  drawComposited(cr, at, {1, 0, DropShadow{Color::black().opacity(0.35), 14, {0, 8}}}, [&] {
    cairo_new_path(cr);
    addRoundedRect(cr, at, 10, CornerCurve::continuous);
    cairo_set_source_rgba(cr, w.color.r, w.color.g, w.color.b, w.color.a);
    cairo_fill(cr);
  });
  cairo_save(cr);
  cairo_new_path(cr);
  addRoundedRect(cr, at, 10, CornerCurve::continuous);
  cairo_clip(cr);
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
  cairo_restore(cr);
  cairo_new_path(cr);
  addRoundedRect(cr, at.insetBy(0.5, 0.5).isNull() ? at : at.insetBy(0.5, 0.5), 10,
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

void drawScene(cairo_t* cr, const ScreenScene& scene) {
  const Color& w = scene.wallpaper;
  cairo_set_source_rgba(cr, w.r, w.g, w.b, w.a);
  cairo_paint(cr);
  for (const SceneItem& item : scene.items) {
    if (const auto* f = std::get_if<ForeignWindow>(&item.content)) {
      // Screen coordinates (y up) to the picture's (y down).
      const base::Rect at{f->frame.minX() - scene.frame.minX(),
                          scene.frame.maxY() - f->frame.maxY(), f->frame.width(),
                          f->frame.height()};
      drawForeign(cr, *f, at);
    } else if (const Window* win = std::get<const Window*>(item.content)) {
      if (!win->isVisible()) continue;
      const base::Rect wf = win->frame();
      cairo_save(cr);
      cairo_translate(cr, wf.minX() - scene.frame.minX(), scene.frame.maxY() - wf.maxY());
      drawOwnWindow(cr, *win);
      cairo_restore(cr);
    }
  }
}

Bitmap renderWindow(const Window& window, double scale) {
  cairo_t* cr;
  Bitmap out = makeCanvas(window.frame().size, scale, cr);
  drawWindowContent(cr, window);
  cairo_destroy(cr);
  cairo_surface_flush(out.surface());
  return out;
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

}  // namespace ui
