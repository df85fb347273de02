// The leaves of the declarative kit: empty views, text, images, symbols,
// shapes, spacers and dividers, and the builders that make them.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "ui/element_support.h"
#include "ui/outline.h"
#include "ui/sampled_picture.h"

namespace ui {

namespace {

// --- Leaves ---

class EmptyElement final : public Element {
 public:
  // Nothing is drawn, so nothing needs to enter the key and the answer is still true.
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  std::string kind() const override { return "Empty"; }
  bool sizesLike(const Element&) const override { return true; }
  bool isEmpty() const override { return true; }
  base::Size sizeThatFits(Node&, Proposal) const override { return {0, 0}; }
};

// The initializer is positional: the values must stay in the order of TextStyle's fields.
// Measuring, drawing, baseline and scale of a text all go through this one function, so that they
// agree on the same style.
TextStyle styleOf(const Environment& env) {
  return {env.font,          env.lineLimit,          env.truncation,
          env.textAlignment, env.minimumScaleFactor, env.lineSpacing};
}

// What a font draws with, for drawing keys.
void appendFontKey(std::string& key, const Environment& env) {
  // The foreground colour is left out on purpose of this key's scope: texts and symbols hand it
  // out through params() instead. A new environment value that changes how glyphs look has to be
  // appended here as well.
  const Font& f = env.font;
  appendKey(key, f.size);
  for (int v : {static_cast<int>(f.weight), static_cast<int>(f.design),
                static_cast<int>(f.monospacedDigits), env.lineLimit,
                static_cast<int>(env.truncation), static_cast<int>(env.textAlignment)})
    key += static_cast<char>(v);
  appendKey(key, env.minimumScaleFactor);
  appendKey(key, env.lineSpacing);
}

// Describes a font for the textual dump. A regular weight and proportional digits are left unsaid,
// so a plain 13 point font reads "font=13".
std::string fontText(const Font& f) {
  // Indexed by the numeric value of FontWeight below, so the names must keep that enum's order and
  // cover its values.
  static const char* kWeights[] = {"ultraLight", "thin", "light", "regular", "medium",
                                   "semibold",   "bold", "heavy", "black"};
  std::string s = "font=" + formatNumber(f.size);
  if (f.weight != FontWeight::regular) s += std::string(" ") + kWeights[int(f.weight)];
  if (f.monospacedDigits) s += " monospacedDigits";
  return s;
}

// A leaf that shows a string in the environment's font (a text, a symbol's
// name): alike strings size and draw alike.
class StringElement : public Element {
 public:
  explicit StringElement(std::string string) : string_(std::move(string)) {}
  // The pointer leads into this element and holds only as long as the element lives.
  const std::string* content() const override { return &string_; }
  bool isInk() const override { return true; }
  // The cast is unchecked: callers must pass an element of the same class. Only the string is
  // compared, so a change of font in the environment has to be noticed elsewhere.
  bool sizesLike(const Element& old) const override {
    return string_ == static_cast<const StringElement&>(old).string_;
  }
  bool appendDrawKey(const Node& n, std::string& key) const override {
    appendFontKey(key, n.env);
    key += string_;
    // Marks where the string ends, so that what is appended after it does not read as more of the
    // text.
    key += '\0';
    return true;
  }
  bool isOpaqueContent() const override { return true; }

 protected:
  const std::string string_;
};

class TextElement final : public StringElement {
 public:
  // The string is const in the base class, so a changed text means a new element, which
  // sizesLike() then compares with the old one.
  explicit TextElement(std::string text) : StringElement(std::move(text)) {}
  std::string kind() const override { return "Text"; }
  // Measures without a width first and measures again with one only when the text does not fit.
  // The offered height plays no part. A missing or infinite width counts as no limit.
  base::Size sizeThatFits(Node& n, Proposal p) const override {
    const TextStyle style = styleOf(n.env);
    if (p.width && std::isfinite(*p.width)) {
      // A hair of tolerance: offers computed by subtraction may fall a
      // rounding error short of the natural width.
      const base::Size natural = measureText(string_, style);
      // With a natural width of 100.004 and an offer of 100, the text keeps its natural size;
      // without the tolerance it would be laid out again at 100 and could wrap or be cut.
      if (natural.width <= *p.width + 0.01) return natural;
      return measureText(string_, style, *p.width);
    }
    return measureText(string_, style);
  }
  // The colour as four numbers, r, g, b, a, in the slots render() reads back. Without a foreground
  // in the environment it is the primary label colour for the node's colour scheme.
  Params params(const Node& n) const override {
    const Color c = paintColor(
        n.env.foreground.value_or(DynamicColor::primaryLabel().resolve(n.env.colorScheme)));
    return {{c.r, c.g, c.b, c.a}, 4};
  }
  void render(const Node& n, RenderContext& rc) const override {
    // The colour and the frame come from the render context rather than from the node, so that
    // values the context supplies for this drawing are the ones used.
    const Params p = rc.paramsOf(n);
    const base::Rect f = rc.frameOf(n);
    TextStyle style = styleOf(n.env);
    drawText(rc.cr, string_, style, {p.v[0], p.v[1], p.v[2], p.v[3]}, f);
  }
  // Measured from the top of the node's frame and at its width, so it means something only once
  // the node has been placed.
  std::optional<double> firstBaseline(const Node& n) const override {
    return n.frame.minY() + ui::firstBaseline(string_, styleOf(n.env), n.frame.width());
  }
  bool describe(const Node& n, std::string& line) const override {
    // One node a line: line breaks of the text are written as "\n".
    std::string shown;
    // Other characters pass through byte by byte, which leaves multibyte UTF-8 sequences intact.
    for (char c : string_) shown += c == '\n' ? std::string("\\n") : std::string(1, c);
    line += " \"" + shown + "\" " + fontText(n.env.font) + " color=" +
            paintColor(
                n.env.foreground.value_or(DynamicColor::primaryLabel().resolve(n.env.colorScheme)))
                .hexString();
    // A limit of 0 stands for no limit and is not written.
    if (n.env.lineLimit) line += " lines=" + std::to_string(n.env.lineLimit);
    if (n.env.lineSpacing > 0) line += " lineSpacing=" + formatNumber(n.env.lineSpacing);
    // Truncation is mentioned only along with a line limit, and only when it is not the tail.
    if (n.env.lineLimit && n.env.truncation != Truncation::tail)
      line += n.env.truncation == Truncation::head ? " truncation=head" : " truncation=middle";
    // The scale depends on the placed width: a text allowed to shrink that fits at full size gets
    // no scale in its line.
    if (n.env.minimumScaleFactor < 1) {
      const double scale = textScale(string_, styleOf(n.env), n.frame.width());
      if (scale < 1) line += " scale=" + formatNumber(scale);
    }
    return true;
  }
};

class ImageElement final : public Element {
 public:
  ImageElement(Bitmap b, std::vector<Bitmap> representations, bool resizable,
               std::optional<ContentMode> mode, Interpolation q)
      : bitmap_(std::move(b)),
        representations_(std::move(representations)),
        resizable_(resizable),
        mode_(mode),
        quality_(q) {}
  std::string kind() const override { return "Image"; }
  // The same pictures draw alike in the same frame. A picture is known by
  // its identity, never by its address, which a new picture may take once
  // the old one is gone.
  bool appendDrawKey(const Node&, std::string& key) const override {
    // Appends one picture, with a leading byte that tells an absent picture from one that is
    // there. False means a picture has no identity; the whole key is then refused, and what was
    // appended before stays in the string.
    const auto appendPicture = [&key](const Bitmap& b) {
      if (!b) {
        key += '\0';
        return true;
      }
      const std::optional<std::uint64_t> identity = b.identity();
      if (!identity) return false;
      key += '\1';
      appendKey(key, static_cast<double>(*identity));
      // Part of the key because the scale decides how many points the same pixels cover.
      appendKey(key, b.scale());
      return true;
    };
    if (!appendPicture(bitmap_)) return false;
    // The count goes before the pictures, so that the bytes of the list and those of the settings
    // after it keep their places.
    key += static_cast<char>(representations_.size());
    for (const Bitmap& b : representations_)
      if (!appendPicture(b)) return false;
    key += static_cast<char>(resizable_);
    // No mode is 0 and the modes are shifted up by one, so that the first mode does not look like
    // none.
    key += static_cast<char>(mode_ ? 1 + static_cast<int>(*mode_) : 0);
    key += static_cast<char>(quality_);
    return true;
  }
  // Compares what sizeThatFits() reads. Representations and interpolation change only the pixels,
  // so they are left out. The old element must be an ImageElement, as the cast is unchecked.
  bool sizesLike(const Element& old) const override {
    const auto& o = static_cast<const ImageElement&>(old);
    return resizable_ == o.resizable_ && mode_ == o.mode_ && bitmap_.size() == o.bitmap_.size();
  }
  bool isOpaqueContent() const override { return true; }
  // A picture that is not resizable keeps its natural size whatever is offered. A resizable one
  // without a mode takes each finite offer separately and may be distorted; with a mode it keeps
  // its ratio.
  base::Size sizeThatFits(Node&, Proposal p) const override {
    const base::Size natural = bitmap_.size();
    if (!resizable_) return natural;
    const bool finiteW = p.width && std::isfinite(*p.width);
    const bool finiteH = p.height && std::isfinite(*p.height);
    // Empty pictures take this branch too, which keeps the ratio below from dividing by zero.
    if (!mode_ || natural.width <= 0 || natural.height <= 0) {
      return {finiteW ? *p.width : natural.width, finiteH ? *p.height : natural.height};
    }
    const double ratio = natural.width / natural.height;
    if (!finiteW && !finiteH) return natural;
    // With one finite side, that side sets the other through the ratio; fit and fill come out the
    // same.
    if (!finiteW) return {*p.height * ratio, *p.height};
    if (!finiteH) return {*p.width, *p.width / ratio};
    // For a 200 by 100 picture (ratio 2) offered 100 by 100, the offer's ratio 1 is below 2. Fit
    // therefore follows the width and gives 100 by 50; fill follows the height and gives 200 by
    // 100, larger than the offer.
    const bool widthLimits = (*p.width / *p.height < ratio) == (*mode_ == ContentMode::fit);
    return widthLimits ? base::Size{*p.width, *p.width / ratio}
                       : base::Size{*p.height * ratio, *p.height};
  }
  void render(const Node& n, RenderContext& rc) const override {
    const base::Rect f = rc.frameOf(n);
    if (!bitmap_ || f.isEmpty()) return;
    // Chosen before the key is made: the key holds the surface actually drawn, so a frame that
    // moves to a denser display and picks another representation gets another key.
    const Bitmap& bitmap = representationFor(rc.cr, f);
    // Resampling is most of what an image costs: the result is kept for
    // each size and pixel phase it is drawn at.
    std::string key;
    const cairo_surface_t* source = bitmap.surface();
    key.append(reinterpret_cast<const char*>(&source), sizeof source);
    key += static_cast<char>(quality_);
    key += static_cast<char>(mode_ ? 1 + static_cast<int>(*mode_) : 0);
    // When the kept drawing is declined, the same paint() runs directly on the target, so both
    // ways draw the same picture.
    if (!rc.graph.pictures.drawKept(
            rc.cr, key, f, [&](cairo_t* cr) { paint(cr, f, bitmap); }, bitmap))
      paint(rc.cr, f, bitmap);
  }
  // The representation with the fewest pixels that still has one for each
  // device pixel the frame covers; the largest when none has.
  const Bitmap& representationFor(cairo_t* cr, const base::Rect& f) const {
    if (representations_.empty()) return bitmap_;
    // The frame's width as a vector in device space; its length holds under rotation as well. The
    // height is not looked at.
    double ux = f.width(), uy = 0;
    cairo_user_to_device_distance(cr, &ux, &uy);
    // The small allowance keeps rounding from ruling out an exact match: a frame 20 points wide at
    // a device scale of 2 needs 39.99 pixels, so of pictures 20, 40 and 60 pixels wide the one
    // with 40 is taken.
    const double needed = std::hypot(ux, uy) - 0.01;
    const Bitmap* best = nullptr;
    // Starts at the main bitmap, so there is a result even when no candidate is wide enough.
    const Bitmap* largest = &bitmap_;
    const auto consider = [&](const Bitmap& b) {
      if (!b) return;
      if (b.pixelWidth() > largest->pixelWidth()) largest = &b;
      if (b.pixelWidth() >= needed && (!best || b.pixelWidth() < best->pixelWidth())) best = &b;
    };
    consider(bitmap_);
    for (const Bitmap& b : representations_) consider(b);
    return best ? *best : *largest;
  }
  // Draws the bitmap centred in the frame and clipped to it. Must be given a bitmap that is there,
  // which render() checks first, since the natural size is a divisor.
  void paint(cairo_t* cr, const base::Rect& f, const Bitmap& bitmap) const {
    cairo_save(cr);
    addRect(cr, f);
    // Needed for fill, where the scaled picture reaches beyond the frame.
    cairo_clip(cr);
    const base::Size natural = bitmap.size();
    double sx = f.width() / natural.width, sy = f.height() / natural.height;
    // A 100 by 50 picture in a 200 by 200 frame has factors 2 and 4. Fit takes 2 and leaves 50
    // points free above and below; fill takes 4 and cuts 100 points off the left and right.
    // Without a mode both factors stay and the picture is stretched.
    if (mode_) sx = sy = (*mode_ == ContentMode::fit) ? std::min(sx, sy) : std::max(sx, sy);
    const base::Point origin{f.midX() - natural.width * sx / 2, f.midY() - natural.height * sy / 2};
    // Decided before the matrix is changed, as paintSampled() works from the untouched one. Either
    // way the save above must be matched by a restore.
    if (!Outline::isWithinReach(cr, f)) {
      paintSampled(cr, f, bitmap, origin, {sx / bitmap.scale(), sy / bitmap.scale()});
      cairo_restore(cr);
      return;
    }
    // The origin is in the frame's points, so the move has to come before the scaling. Dividing by
    // the bitmap's scale then makes one user unit one pixel of the bitmap.
    cairo_translate(cr, origin.x, origin.y);
    cairo_scale(cr, sx / bitmap.scale(), sy / bitmap.scale());
    cairo_set_source_surface(cr, bitmap.surface(), 0, 0);
    // Pixels that land one to one on the device need no filtering at all.
    double ux = 1, uy = 0;
    cairo_user_to_device_distance(cr, &ux, &uy);
    // A 40 pixel bitmap of scale 2, drawn at its natural 20 points on a device of scale 2, has a
    // factor of 0.5 times 2, which is 1, and is copied with the nearest filter.
    const bool oneToOne = std::abs(std::hypot(ux, uy) - 1) < 1e-6;
    cairo_filter_t filter = quality_ == Interpolation::none || oneToOne ? CAIRO_FILTER_NEAREST
                            : quality_ == Interpolation::low            ? CAIRO_FILTER_FAST
                                                                        : CAIRO_FILTER_GOOD;
    // The filter belongs to the source pattern, and setting a source surface makes a new pattern,
    // so this has to follow it.
    cairo_pattern_set_filter(cairo_get_source(cr), filter);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  // A frame far past the target: the part of the picture on it, sampled
  // from the real mapping (its scale may be more than Cairo's matrices
  // hold). Only along the device's axes; turned, nothing is drawn.
  void paintSampled(cairo_t* cr, const base::Rect& f, const Bitmap& bitmap, base::Point origin,
                    base::Size pixel) const {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0) return;
    // The part of the frame inside the clip, widened to whole device pixels. Only this area is
    // sampled, however large the frame is.
    const base::Rect shown = deviceBox(cr, f).intersection(deviceClipBox(cr)).integral();
    // The matrix applied by hand: where the picture's origin lands on the device, and how many
    // device pixels one bitmap pixel takes along each axis.
    const PictureMapping at{m.xx * origin.x + m.x0, m.yy * origin.y + m.y0, m.xx * pixel.width,
                            m.yy * pixel.height};
    const bool smooth = quality_ != Interpolation::none && quality_ != Interpolation::low;
    const Bitmap sampled = samplePicture(bitmap, at, shown, smooth);
    if (!sampled) return;
    // The sampled picture is already in device pixels, so it is set down without any scaling. The
    // caller's restore brings the matrix back.
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, sampled.surface(), shown.minX(), shown.minY());
    cairo_paint(cr);
  }
  bool describe(const Node&, std::string& line) const override {
    line +=
        " bitmap=" + formatNumber(bitmap_.size().width) + "x" + formatNumber(bitmap_.size().height);
    return true;
  }

 private:
  Bitmap bitmap_;
  std::vector<Bitmap> representations_;
  bool resizable_;
  std::optional<ContentMode> mode_;
  Interpolation quality_;
};

class SymbolElement final : public StringElement {
 public:
  // The base class is built first, so string_ is already filled when the name is looked up. An
  // unknown name leaves cp_ empty, and the element stays usable.
  explicit SymbolElement(std::string name)
      : StringElement(std::move(name)), cp_(symbolCodepoint(string_)) {}
  std::string kind() const override { return "Symbol"; }
  base::Size sizeThatFits(Node& n, Proposal) const override {
    if (cp_) return measureSymbol(*cp_, n.env.font);
    // An unknown symbol takes a square of the font's size, so that its placeholder has room to
    // show.
    return {n.env.font.size, n.env.font.size};
  }
  Params params(const Node& n) const override {
    const Color c = paintColor(
        n.env.foreground.value_or(DynamicColor::primaryLabel().resolve(n.env.colorScheme)));
    return {{c.r, c.g, c.b, c.a}, 4};
  }
  void render(const Node& n, RenderContext& rc) const override {
    const Params p = rc.paramsOf(n);
    const Color color{p.v[0], p.v[1], p.v[2], p.v[3]};
    const base::Rect f = rc.frameOf(n);
    if (cp_) {
      drawSymbol(rc.cr, *cp_, n.env.font, color, f);
      return;
    }
    // An unknown symbol shows as a crossed magenta box, so it is noticed.
    cairo_t* cr = rc.cr;
    cairo_save(cr);
    cairo_set_source_rgba(cr, 1, 0, 1, 1);
    cairo_set_line_width(cr, 1);
    // Half the line width inward keeps the one point stroke inside the frame. A frame too small
    // for that is used as it is.
    const base::Rect r = f.insetBy(0.5, 0.5).isNull() ? f : f.insetBy(0.5, 0.5);
    addRect(cr, r);
    cairo_move_to(cr, r.minX(), r.minY());
    cairo_line_to(cr, r.maxX(), r.maxY());
    cairo_move_to(cr, r.maxX(), r.minY());
    cairo_line_to(cr, r.minX(), r.maxY());
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  bool describe(const Node& n, std::string& line) const override {
    line += " \"" + string_ + "\"" + (cp_ ? "" : " missing") + " " + fontText(n.env.font);
    return true;
  }

 private:
  std::optional<char32_t> cp_;
};

class ShapeElement final : public Element {
 public:
  // Square points from which a gradient fill is kept as pixels.
  static constexpr double kKeptGradientArea = 40 * 40;
  // The paint goes in resolved, so a shape that follows the environment's foreground gets a new
  // key when that changes.
  bool appendDrawKey(const Node& n, std::string& key) const override {
    key += static_cast<char>(shape_.kind);
    key += static_cast<char>(shape_.curve);
    key += static_cast<char>(mode_);
    key += static_cast<char>(cap_);
    for (double v : {shape_.cornerRadius, width_, trimFrom_, trimTo_}) appendKey(key, v);
    appendKey(key, paintFor(n));
    return true;
  }
  enum class Mode { fill, stroke, strokeBorder, foreground };
  ShapeElement(Shape shape, Mode mode, std::optional<Paint> paint, double lineWidth,
               std::string kind = "", LineCap cap = LineCap::butt, double trimFrom = 0,
               double trimTo = 1)
      : shape_(shape),
        mode_(mode),
        paint_(std::move(paint)),
        width_(lineWidth),
        kind_(std::move(kind)),
        cap_(cap),
        trimFrom_(trimFrom),
        trimTo_(trimTo) {}
  std::string kind() const override { return kind_.empty() ? shape_.name() : kind_; }
  bool sizesLike(const Element&) const override { return true; }  // takes what it is offered
  // Only a colour given to the shape itself can make it clear; a shape that follows the foreground
  // counts as having content.
  bool isOpaqueContent() const override { return !resolvedIsClear(); }
  // Takes any offer as it stands, infinite ones included, and 10 points along an axis with none.
  base::Size sizeThatFits(Node&, Proposal p) const override {
    return {p.width.value_or(10), p.height.value_or(10)};
  }
  // The shape's own paint wins, then the environment's foreground, then black.
  Paint paintFor(const Node& n) const {
    if (paint_) return *paint_;
    return n.env.foreground.value_or(Color::black());
  }
  bool isTrimmed() const { return trimFrom_ != 0 || trimTo_ != 1; }
  // The colour (when the paint is one) and, for a trimmed outline, its ends.
  Params params(const Node& n) const override {
    const Paint p = paintFor(n);
    Params out;
    // The count tells render() what the slots hold: 4 for a colour alone, 6 when the trim ends
    // follow.
    if (const Color* c = std::get_if<Color>(&p)) out = {{c->r, c->g, c->b, c->a}, 4};
    if (isTrimmed()) {
      // The ends stay in slots 4 and 5 even for a gradient, whose first four slots then hold no
      // colour.
      out.v[4] = trimFrom_;
      out.v[5] = trimTo_;
      out.count = 6;
    }
    return out;
  }
  void render(const Node& n, RenderContext& rc) const override {
    const base::Rect f = rc.frameOf(n);
    Paint paint = paintFor(n);
    const Params p = rc.paramsOf(n);
    // The count alone would not do, since a trimmed gradient has 6 values too; the paint's own
    // type decides whether the first four are a colour.
    if (std::holds_alternative<Color>(paint) && p.count >= 4)
      paint = Color{p.v[0], p.v[1], p.v[2], p.v[3]};
    if (const Color* c = std::get_if<Color>(&paint); c && c->a <= 0) return;
    const double from = p.count == 6 ? p.v[4] : trimFrom_, to = p.count == 6 ? p.v[5] : trimTo_;
    // A gradient costs a computation per pixel: a large filled one is kept
    // as pixels for its size and pixel phase (a glow that only moves).
    if (!std::holds_alternative<Color>(paint) &&
        (mode_ == Mode::fill || mode_ == Mode::foreground) &&
        f.width() * f.height() >= kKeptGradientArea && !isTrimmed()) {
      std::string key = "shape";
      appendDrawKey(n, key);
      appendKey(key, paint);
      if (rc.graph.pictures.drawKept(rc.cr, key, f,
                                     [&](cairo_t* cr) { paintShape(cr, f, paint, 0, 1); }))
        return;
    }
    paintShape(rc.cr, f, paint, from, to);
  }
  void paintShape(cairo_t* cr, base::Rect f, const Paint& paint, double from, double to) const {
    cairo_save(cr);
    // Cairo's save and restore do not cover the current path, so whatever was left of one is
    // dropped here before it could be filled too.
    cairo_new_path(cr);
    // A stroke lies half on each side of its path. Moving the path in by half the width puts the
    // outer edge of the line on the frame.
    if (mode_ == Mode::strokeBorder) f = f.insetBy(width_ / 2, width_ / 2);
    if (f.isNull()) {
      cairo_restore(cr);
      return;
    }
    Shape s = shape_;
    // The radius shrinks with the path so that the outer edge keeps the asked one: with radius 10
    // and width 4, the path has radius 8 and the line reaches out 2 more. A radius below half the
    // width becomes 0.
    if (mode_ == Mode::strokeBorder && s.kind == Shape::Kind::roundedRectangle)
      s.cornerRadius = std::max(0.0, s.cornerRadius - width_ / 2);
    if (from != 0 || to != 1)
      addTrimmedPath(cr, s, f, from, to);
    else
      s.addPath(cr, f);
    setPaint(cr, paint, f);
    if (mode_ == Mode::fill || mode_ == Mode::foreground) {
      cairo_fill(cr);
    } else {
      cairo_set_line_width(cr, width_);
      cairo_set_line_cap(cr, cap_ == LineCap::round    ? CAIRO_LINE_CAP_ROUND
                             : cap_ == LineCap::square ? CAIRO_LINE_CAP_SQUARE
                                                       : CAIRO_LINE_CAP_BUTT);
      cairo_stroke(cr);
    }
    cairo_restore(cr);
  }
  bool describe(const Node& n, std::string& line) const override {
    if (shape_.kind == Shape::Kind::roundedRectangle)
      line += " r=" + formatNumber(shape_.cornerRadius);
    if (shape_.kind == Shape::Kind::roundedRectangle || shape_.kind == Shape::Kind::capsule)
      line += shape_.curve == CornerCurve::continuous ? " continuous" : "";
    if (isTrimmed()) line += " trim=" + formatNumber(trimFrom_) + ".." + formatNumber(trimTo_);
    const char* verb = mode_ == Mode::stroke         ? " stroke="
                       : mode_ == Mode::strokeBorder ? " strokeBorder="
                                                     : " fill=";
    line += verb + describe(paintFor(n));
    if (mode_ == Mode::stroke || mode_ == Mode::strokeBorder) {
      line += " width=" + formatNumber(width_);
      if (cap_ != LineCap::butt) line += cap_ == LineCap::round ? " cap=round" : " cap=square";
    }
    return true;
  }

 private:
  // The member describe() hides the free function of that name inside this class; this overload
  // passes a paint on to it.
  static std::string describe(const Paint& p) { return ui::describe(p); }
  bool resolvedIsClear() const {
    if (!paint_) return false;
    const Color* c = std::get_if<Color>(&*paint_);
    return c && c->a <= 0;
  }
  Shape shape_;
  Mode mode_;
  std::optional<Paint> paint_;
  double width_;
  std::string kind_;
  LineCap cap_;
  double trimFrom_, trimTo_;
};

class SpacerElement final : public Element {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  explicit SpacerElement(std::optional<double> minLength) : min_(minLength) {}
  std::string kind() const override { return "Spacer"; }
  bool sizesLike(const Element& old) const override {
    return min_ == static_cast<const SpacerElement&>(old).min_;
  }
  bool isSpacer() const override { return true; }
  base::Size sizeThatFits(Node& n, Proposal p) const override {
    // A spacer grows to what it is offered and never below its minimum, which is 8 points when
    // none is given. In a horizontal stack an offer of 50 gives 50 by 0, an offer of 3 gives 8 by
    // 0. Outside a stack it grows both ways.
    const double m = min_.value_or(8);
    if (n.env.stackAxis == Axis::horizontal) return {std::max(m, p.width.value_or(m)), 0};
    if (n.env.stackAxis == Axis::vertical) return {0, std::max(m, p.height.value_or(m))};
    return {std::max(m, p.width.value_or(m)), std::max(m, p.height.value_or(m))};
  }
  bool describe(const Node&, std::string&) const override { return true; }

 private:
  std::optional<double> min_;
};

class DividerElement final : public Element {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  std::string kind() const override { return "Divider"; }
  bool sizesLike(const Element&) const override { return true; }
  bool isOpaqueContent() const override { return true; }
  base::Size sizeThatFits(Node& n, Proposal p) const override {
    // A missing or infinite length becomes 0, so that a divider does not make its container
    // endless.
    auto finite = [](std::optional<double> v) { return v && std::isfinite(*v) ? *v : 0.0; };
    // A divider runs across the stack: a line one point wide in a horizontal one, and one point
    // high in a vertical one or outside any.
    if (n.env.stackAxis == Axis::horizontal) return {1, finite(p.height)};
    return {finite(p.width), 1};
  }
  void render(const Node& n, RenderContext& rc) const override {
    const base::Rect f = rc.frameOf(n);
    const Color c = DynamicColor::separator().resolve(n.env.colorScheme);
    cairo_set_source_rgba(rc.cr, c.r, c.g, c.b, c.a);
    addRect(rc.cr, f);
    cairo_fill(rc.cr);
  }
  bool describe(const Node& n, std::string& line) const override {
    line += " color=" + DynamicColor::separator().resolve(n.env.colorScheme).hexString();
    return true;
  }
};

}  // namespace

// A default view holds an empty element rather than null, so isEmpty() can follow the pointer
// unchecked. The constructor below takes its pointer as given and must not get null.
View::View() : element_(std::make_shared<const EmptyElement>()) {}
View::View(std::shared_ptr<const Element> e) : element_(std::move(e)) {}
bool View::isEmpty() const {
  return element_->isEmpty();
}

View EmptyView() {
  return View();
}

View Text(std::string text) {
  return make<TextElement>(std::move(text));
}

View Spacer(std::optional<double> minLength) {
  return make<SpacerElement>(minLength);
}

View Divider() {
  return make<DividerElement>();
}

View ColorView(Color c) {
  // The kind "Color" replaces the shape's name in the description; the line width of 0 is not used
  // by a fill.
  return make<ShapeElement>(Shape::rectangle(), ShapeElement::Mode::fill, Paint(c), 0, "Color");
}

View Fill(Paint p) {
  return make<ShapeElement>(Shape::rectangle(), ShapeElement::Mode::fill, std::move(p), 0, "Color");
}

// The modifiers work on a copy and return it, so a stored image view can be the start of several
// variants.
ImageView ImageView::resizable() const {
  ImageView v = *this;
  v.resizable_ = true;
  return v;
}

ImageView ImageView::aspectRatio(ContentMode m) const {
  ImageView v = *this;
  v.mode_ = m;
  return v;
}

ImageView ImageView::interpolation(Interpolation q) const {
  ImageView v = *this;
  v.interpolation_ = q;
  return v;
}

ImageView::ImageView(std::vector<Bitmap> representations) {
  // An empty list leaves the members at their defaults.
  if (representations.empty()) return;
  // The first picture becomes the main one, whose size is the image's natural size; the rest only
  // compete in representationFor(). It is moved out before its emptied place is erased.
  bitmap_ = std::move(representations.front());
  representations.erase(representations.begin());
  representations_ = std::move(representations);
}

ImageView::operator View() const {
  return make<ImageElement>(bitmap_, representations_, resizable_, mode_, interpolation_);
}

View SymbolImage(std::string name) {
  return make<SymbolElement>(std::move(name));
}

ShapeView ShapeView::trim(double from, double to) const {
  ShapeView v = *this;
  // Ends outside the outline are pulled to it: a trim from -0.2 to 1.2 becomes 0 to 1, which
  // counts as untrimmed.
  v.trimFrom_ = std::clamp(from, 0.0, 1.0);
  v.trimTo_ = std::clamp(to, 0.0, 1.0);
  return v;
}

View ShapeView::fill(Paint p) const {
  return make<ShapeElement>(shape_, ShapeElement::Mode::fill, std::move(p), 0, "", LineCap::butt,
                            trimFrom_, trimTo_);
}

View ShapeView::stroke(Paint p, double w) const {
  // The style's other fields keep their defaults.
  return stroke(std::move(p), StrokeStyle{w});
}

View ShapeView::stroke(Paint p, StrokeStyle style) const {
  return make<ShapeElement>(shape_, ShapeElement::Mode::stroke, std::move(p), style.lineWidth, "",
                            style.lineCap, trimFrom_, trimTo_);
}

View ShapeView::strokeBorder(Paint p, double w) const {
  return make<ShapeElement>(shape_, ShapeElement::Mode::strokeBorder, std::move(p), w);
}

ShapeView::operator View() const {
  // Without a paint of its own the shape takes the environment's foreground when it is drawn, see
  // paintFor().
  return make<ShapeElement>(shape_, ShapeElement::Mode::foreground, std::nullopt, 0);
}

}  // namespace ui
