// The declarative kit's elements: how each kind of view is resolved, sized,
// placed, drawn and dumped.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <typeinfo>

#include "base/time.h"
#include "ui/format.h"
#include "ui/kit_internal.h"
#include "ui/layer.h"

namespace ui {

// --- Keys ---

std::string Key::description() const {
  // The text does not say which type it came from: the integer 1 and the string "1" both give 1.
  // componentFor builds node ids from it, so siblings with explicit ids need texts that differ, or
  // they end up sharing one slot.
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        // if constexpr discards the branches that do not fit T; with a plain if, each of them
        // would have to compile for each type. The last else takes whatever is not named above, so
        // a new alternative would land in formatRect.
        if constexpr (std::is_same_v<T, std::monostate>)
          return "none";
        else if constexpr (std::is_same_v<T, bool>)
          return v ? "true" : "false";
        else if constexpr (std::is_same_v<T, std::int64_t>)
          return std::to_string(v);
        else if constexpr (std::is_same_v<T, double>)
          return formatNumber(v);
        else if constexpr (std::is_same_v<T, std::string>)
          return v;
        else
          return formatRect(v);
      },
      v_);
}

// Compares the whole string exactly. An item without representations has no type.
bool DragItem::hasType(const std::string& type) const {
  return std::any_of(representations.begin(), representations.end(),
                     [&](const auto& r) { return r.first == type; });
}

// --- Animated values ---

namespace {
// Gives a at t = 0 and b at t = 1. Nothing clamps t, so a progress beyond 1 overshoots the target.
// From x = 10 to x = 30, t = 0.25 gives 15.
base::Rect lerpRect(const base::Rect& a, const base::Rect& b, double t) {
  return {a.origin.x + (b.origin.x - a.origin.x) * t, a.origin.y + (b.origin.y - a.origin.y) * t,
          a.size.width + (b.size.width - a.size.width) * t,
          a.size.height + (b.size.height - a.size.height) * t};
}
Params lerpParams(const Params& a, const Params& b, double t) {
  Params out = b;
  // Sets of different length have no matching components, so the value jumps to the target. This
  // happens when a shape's paint goes from a gradient, which has no params, to a plain colour,
  // which has four.
  if (a.count != b.count) return b;
  for (int i = 0; i < b.count; ++i) out.v[i] = a.v[i] + (b.v[i] - a.v[i]) * t;
  return out;
}
}  // namespace

template <>
base::Rect Animated<base::Rect>::value(double now) const {
  if (!animation) return to;
  const double e = now - start;
  // Once the time is up the target itself is returned and not an interpolation close to it.
  // Comparisons with == against the laid-out value, as in MatchedElement, rely on this to see that
  // the animation is over.
  if (e >= animation->duration()) return to;
  return lerpRect(from, to, animation->progress(e));
}

template <>
Params Animated<Params>::value(double now) const {
  if (!animation) return to;
  const double e = now - start;
  if (e >= animation->duration()) return to;
  return lerpParams(from, to, animation->progress(e));
}

double Graph::now() {
  return currentMediaTime();
}

void Graph::invalidate(std::optional<Animation> animation) {
  // A call without an animation leaves a pending one in place, so a plain change in the same batch
  // does not cancel it. Resolver::make gives the pending animation to nodes that are under no
  // override.
  if (animation) pendingAnimation = animation;
  const bool was = dirty;
  dirty = true;
  wholeDirty = true;
  // The callback runs on the step from clean to dirty, so several invalidations before the next
  // update cause one call. The flags are set first, so code run by the callback already finds the
  // graph dirty.
  if (!was && onInvalidate) onInvalidate();
}

void Graph::invalidateScope(const std::string& id, std::optional<Animation> animation) {
  if (animation) pendingAnimation = animation;
  const bool was = dirty;
  dirty = true;
  // When the whole graph is dirty a single scope adds nothing and is not recorded. The search
  // keeps the list free of duplicates: changing one state twice lists its scope once.
  if (!wholeDirty && std::find(dirtyScopes.begin(), dirtyScopes.end(), id) == dirtyScopes.end())
    dirtyScopes.push_back(id);
  if (!was && onInvalidate) onInvalidate();
}

// --- Element defaults ---

void Element::expand(Node&, Resolver&) const {}

// By default a node is as large as its first child. Without children it takes the offer, with 0
// for an axis that has none.
base::Size Element::sizeThatFits(Node& node, Proposal p) const {
  if (node.children.empty()) return {p.width.value_or(0), p.height.value_or(0)};
  return measure(node.children.front(), p);
}

// Gives each child the whole rect without measuring it, which suits a modifier that is exactly as
// large as its content. Elements that align, inset or line up their children override this.
void Element::place(Node& node, base::Rect rect) const {
  node.frame = rect;
  for (Node& c : node.children) c.element->place(c, rect);
}

void Element::render(const Node& node, RenderContext& rc) const {
  rc.renderChildren(node);
}

bool Element::describe(const Node&, std::string&) const {
  return false;
}

// Adds the values now on screen when they differ from the resolved ones, which is the case while
// an animation is under way. A node whose slot has not been laid out has nothing to compare with.
void Element::describePresentation(const Node& n, const Graph& g, double now,
                                   std::string& line) const {
  auto it = g.slots.find(n.id);
  if (it == g.slots.end() || !it->second.laidOut) return;
  const Params p = it->second.params.value(now);
  if (p == n.params || p.count == 0) return;
  line += " presented=(";
  for (int i = 0; i < p.count; ++i) line += (i ? ", " : "") + formatNumber(p.v[i]);
  line += ")";
}

base::Size measure(Node& node, Proposal p) {
  // Layout asks for the same sizes repeatedly, first in a stack's probes and again in place, so
  // each node keeps its answer for each proposal. An entry holds as long as nothing the size
  // depends on changes. A GeometryReader may gain children after it was measured because its size
  // does not depend on them.
  for (const auto& [q, s] : node.sizes)
    if (q == p) return s;
  const base::Size s = node.element->sizeThatFits(node, p);
  node.sizes.emplace_back(p, s);
  return s;
}

namespace {

// Leading and top are the cases that need no change to x and y. The size is not cut down to the
// rect: something 120 wide centred in a width of 100 starts 10 to the left of it and ends 10 to
// the right.
base::Rect aligned(base::Size size, const base::Rect& in, Alignment a) {
  double x = in.minX(), y = in.minY();
  if (a.horizontal == HorizontalAlignment::center)
    x = in.midX() - size.width / 2;
  else if (a.horizontal == HorizontalAlignment::trailing)
    x = in.maxX() - size.width;
  if (a.vertical == VerticalAlignment::center)
    y = in.midY() - size.height / 2;
  else if (a.vertical == VerticalAlignment::bottom)
    y = in.maxY() - size.height;
  return {x, y, size.width, size.height};
}

void placeChild(Node& c, base::Rect r) {
  c.element->place(c, r);
}

// Text and symbols are drawn in a single colour, so a gradient is reduced to its first stop, and
// one without stops to black.
Color paintColor(const Paint& p) {
  if (const Color* c = std::get_if<Color>(&p)) return *c;
  if (const auto* l = std::get_if<LinearGradient>(&p); l && !l->stops.empty())
    return l->stops.front().color;
  if (const auto* r = std::get_if<RadialGradient>(&p); r && !r->stops.empty())
    return r->stops.front().color;
  return Color::black();
}

// Raw bytes keep the full precision, so two values that would print alike still give different
// keys. The key is binary and may hold zero bytes: handle it by its length, not as a C string.
void appendKey(std::string& key, double v) {
  char bytes[sizeof v];
  std::memcpy(bytes, &v, sizeof v);
  key.append(bytes, sizeof v);
}

void appendKey(std::string& key, const Paint& p) {
  auto stops = [&](const std::vector<GradientStop>& stops) {
    for (const GradientStop& s : stops)
      for (double v : {s.color.r, s.color.g, s.color.b, s.color.a, s.location}) appendKey(key, v);
  };
  // The kind of paint comes first, so a colour and a gradient whose numbers begin alike do not
  // start with the same bytes.
  key += static_cast<char>(p.index());
  if (const Color* c = std::get_if<Color>(&p)) {
    for (double v : {c->r, c->g, c->b, c->a}) appendKey(key, v);
  } else if (const auto* l = std::get_if<LinearGradient>(&p)) {
    stops(l->stops);
    for (double v : {l->start.x, l->start.y, l->end.x, l->end.y}) appendKey(key, v);
  } else if (const auto* r = std::get_if<RadialGradient>(&p)) {
    stops(r->stops);
    for (double v : {r->center.x, r->center.y, r->startRadius, r->endRadius}) appendKey(key, v);
  }
}

// A single-child element: the child is the content.
class Modifier : public Element {
 public:
  explicit Modifier(View content) : content_(std::move(content)) {}
  void expand(Node& n, Resolver& r) const override {
    // Each modifier adds one "/0" to the id of what it wraps, unless the content carries an
    // explicit id. Adding or removing a modifier therefore changes the ids below it, and with them
    // the slots that hold state and animations.
    n.children.push_back(r.child(content_, n, "0"));
  }

 protected:
  View content_;
};

// --- Leaves ---

class EmptyElement final : public Element {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  std::string kind() const override { return "Empty"; }
  // Resolver::append skips views that report this, so an empty view gets no node in a stack and no
  // spacing around it.
  bool isEmpty() const override { return true; }
  base::Size sizeThatFits(Node&, Proposal) const override { return {0, 0}; }
};

TextStyle styleOf(const Environment& env) {
  // Filled by position, so the order has to follow the members of TextStyle.
  return {env.font, env.lineLimit, env.truncation, env.textAlignment};
}

std::string fontText(const Font& f) {
  // Indexed by the numeric value of the enum, so the names must stay in the order of FontWeight
  // and without gaps.
  static const char* kWeights[] = {"ultraLight", "thin", "light", "regular", "medium",
                                   "semibold",   "bold", "heavy", "black"};
  std::string s = "font=" + formatNumber(f.size);
  if (f.weight != FontWeight::regular) s += std::string(" ") + kWeights[int(f.weight)];
  if (f.monospacedDigits) s += " monospacedDigits";
  return s;
}

class TextElement final : public Element {
 public:
  explicit TextElement(std::string text) : text_(std::move(text)) {}
  std::string kind() const override { return "Text"; }
  bool isOpaqueContent() const override { return true; }
  base::Size sizeThatFits(Node& n, Proposal p) const override {
    const TextStyle style = styleOf(n.env);
    // A missing or infinite width sets no limit, and the text is then measured without one at the
    // end of the method.
    if (p.width && std::isfinite(*p.width)) {
      // A hair of tolerance: offers computed by subtraction may fall a
      // rounding error short of the natural width.
      const base::Size natural = measureText(text_, style);
      if (natural.width <= *p.width + 0.01) return natural;
      return measureText(text_, style, *p.width);
    }
    return measureText(text_, style);
  }
  Params params(const Node& n) const override {
    // The colour travels as four params so that a change of foreground can be animated. render
    // takes it from paramsOf, which may give a value between the old and the new colour, and not
    // from the environment.
    const Color c = paintColor(n.env.foreground.value_or(Color::primaryLabel()));
    return {{c.r, c.g, c.b, c.a}, 4};
  }
  void render(const Node& n, RenderContext& rc) const override {
    const Params p = rc.paramsOf(n);
    const base::Rect f = rc.frameOf(n);
    TextStyle style = styleOf(n.env);
    drawText(rc.cr, text_, style, {p.v[0], p.v[1], p.v[2], p.v[3]}, f);
  }
  bool describe(const Node& n, std::string& line) const override {
    line += " \"" + text_ + "\" " + fontText(n.env.font) +
            " color=" + paintColor(n.env.foreground.value_or(Color::primaryLabel())).hexString();
    if (n.env.lineLimit) line += " lines=" + std::to_string(n.env.lineLimit);
    return true;
  }

 private:
  std::string text_;
};

class ImageElement final : public Element {
 public:
  ImageElement(Bitmap b, bool resizable, std::optional<ContentMode> mode, Interpolation q)
      : bitmap_(std::move(b)), resizable_(resizable), mode_(mode), quality_(q) {}
  std::string kind() const override { return "Image"; }
  bool isOpaqueContent() const override { return true; }
  base::Size sizeThatFits(Node&, Proposal p) const override {
    const base::Size natural = bitmap_.size();
    // An image that is not resizable ignores the offer and may be larger than the room it is
    // given.
    if (!resizable_) return natural;
    const bool finiteW = p.width && std::isfinite(*p.width);
    const bool finiteH = p.height && std::isfinite(*p.height);
    // Without a content mode each axis follows its own offer, so the picture may be stretched. A
    // bitmap without extent goes this way too, since the ratio below would divide by zero.
    if (!mode_ || natural.width <= 0 || natural.height <= 0) {
      return {finiteW ? *p.width : natural.width, finiteH ? *p.height : natural.height};
    }
    const double ratio = natural.width / natural.height;
    if (!finiteW && !finiteH) return natural;
    if (!finiteW) return {*p.height * ratio, *p.height};
    if (!finiteH) return {*p.width, *p.width / ratio};
    // Decides which side sets the size. For a ratio of 2 and an offer of 100 by 100 the first test
    // is true, as 1 < 2. With fit the width decides and gives 100 by 50, inside the offer. With
    // fill the height decides and gives 200 by 100, covering it.
    const bool widthLimits = (*p.width / *p.height < ratio) == (*mode_ == ContentMode::fit);
    return widthLimits ? base::Size{*p.width, *p.width / ratio}
                       : base::Size{*p.height * ratio, *p.height};
  }
  void render(const Node& n, RenderContext& rc) const override {
    const base::Rect f = rc.frameOf(n);
    if (!bitmap_ || f.isEmpty()) return;
    // Resampling is most of what an image costs: the result is kept for
    // each size and pixel phase it is drawn at.
    std::string key;
    const cairo_surface_t* source = bitmap_.surface();
    // The address of the surface stands for its pixels, so the key is meaningful only while that
    // surface exists.
    key.append(reinterpret_cast<const char*>(&source), sizeof source);
    key += static_cast<char>(quality_);
    // 0 stands for no mode and the modes start at 1, so the absence of a mode cannot be mistaken
    // for the first one.
    key += static_cast<char>(mode_ ? 1 + static_cast<int>(*mode_) : 0);
    // drawKept reports whether it did the drawing; if not, the image is painted directly. Both
    // ways use paint(), so they agree, and the lambda must draw into the context it is handed,
    // which need not be rc.cr.
    if (!rc.graph.pictures.drawKept(
            rc.cr, key, f, [&](cairo_t* cr) { paint(cr, f); }, bitmap_))
      paint(rc.cr, f);
  }
  void paint(cairo_t* cr, const base::Rect& f) const {
    cairo_save(cr);
    cairo_rectangle(cr, f.minX(), f.minY(), f.width(), f.height());
    // With fill the scaled picture reaches past the frame, and the clip cuts off what sticks out.
    cairo_clip(cr);
    const base::Size natural = bitmap_.size();
    double sx = f.width() / natural.width, sy = f.height() / natural.height;
    // One factor for both axes keeps the proportions. A 100 by 50 picture in a 200 by 200 frame
    // has sx = 2 and sy = 4. Fit takes 2 and leaves 50 free above and below; fill takes 4, which
    // makes it 400 wide and loses 100 on each side.
    if (mode_) sx = sy = (*mode_ == ContentMode::fit) ? std::min(sx, sy) : std::max(sx, sy);
    cairo_translate(cr, f.midX() - natural.width * sx / 2, f.midY() - natural.height * sy / 2);
    // The surface is measured in pixels while sx and sy were worked out from bitmap_.size(), so
    // the bitmap's own scale is divided out here.
    cairo_scale(cr, sx / bitmap_.scale(), sy / bitmap_.scale());
    cairo_set_source_surface(cr, bitmap_.surface(), 0, 0);
    // Pixels that land one to one on the device need no filtering at all.
    double ux = 1, uy = 0;
    cairo_user_to_device_distance(cr, &ux, &uy);
    // A bitmap of scale 2 shown at its natural size is scaled by 0.5; under a matrix that scales
    // by 2 one pixel then covers one device unit. The tolerance absorbs rounding in the matrix.
    const bool oneToOne = std::abs(std::hypot(ux, uy) - 1) < 1e-6;
    cairo_filter_t filter = quality_ == Interpolation::none || oneToOne ? CAIRO_FILTER_NEAREST
                            : quality_ == Interpolation::low            ? CAIRO_FILTER_FAST
                                                                        : CAIRO_FILTER_GOOD;
    cairo_pattern_set_filter(cairo_get_source(cr), filter);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  bool describe(const Node&, std::string& line) const override {
    line +=
        " bitmap=" + formatNumber(bitmap_.size().width) + "x" + formatNumber(bitmap_.size().height);
    return true;
  }

 private:
  Bitmap bitmap_;
  bool resizable_;
  std::optional<ContentMode> mode_;
  Interpolation quality_;
};

class SymbolElement final : public Element {
 public:
  // The symbol is looked up through name_, since the parameter has been moved from by then. This
  // needs name_ to be declared before cp_, as members are initialised in the order of declaration.
  explicit SymbolElement(std::string name) : name_(std::move(name)), cp_(symbolCodepoint(name_)) {}
  std::string kind() const override { return "Symbol"; }
  bool isOpaqueContent() const override { return true; }
  base::Size sizeThatFits(Node& n, Proposal) const override {
    if (cp_) return measureSymbol(*cp_, n.env.font);
    // An unknown symbol still takes a square of the font size, so that the box drawn for it has
    // room.
    return {n.env.font.size, n.env.font.size};
  }
  Params params(const Node& n) const override {
    const Color c = paintColor(n.env.foreground.value_or(Color::primaryLabel()));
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
    // Half a unit inwards keeps a line of width 1 inside the frame. If the frame is too small for
    // the inset, it is used as it is.
    const base::Rect r = f.insetBy(0.5, 0.5).isNull() ? f : f.insetBy(0.5, 0.5);
    cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
    cairo_move_to(cr, r.minX(), r.minY());
    cairo_line_to(cr, r.maxX(), r.maxY());
    cairo_move_to(cr, r.maxX(), r.minY());
    cairo_line_to(cr, r.minX(), r.maxY());
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  bool describe(const Node& n, std::string& line) const override {
    line += " \"" + name_ + "\"" + (cp_ ? "" : " missing") + " " + fontText(n.env.font);
    return true;
  }

 private:
  std::string name_;
  std::optional<char32_t> cp_;
};

class ShapeElement final : public Element {
 public:
  // Adds what fixes the outline and the target paint. A colour in the middle of an animation is
  // not missing: appendSubtreeKey adds the current frame and params for each node before it calls
  // this.
  bool appendDrawKey(const Node& n, std::string& key) const override {
    key += static_cast<char>(shape_.kind);
    key += static_cast<char>(shape_.curve);
    key += static_cast<char>(mode_);
    for (double v : {shape_.cornerRadius, width_}) appendKey(key, v);
    appendKey(key, paintFor(n));
    return true;
  }
  enum class Mode { fill, stroke, strokeBorder, foreground };
  ShapeElement(Shape shape, Mode mode, std::optional<Paint> paint, double lineWidth,
               std::string kind = "")
      : shape_(shape),
        mode_(mode),
        paint_(std::move(paint)),
        width_(lineWidth),
        kind_(std::move(kind)) {}
  // The name passed in replaces the shape's own in dumps; ColorView and Fill use it to appear as
  // "Color" although they are rectangles.
  std::string kind() const override { return kind_.empty() ? shape_.name() : kind_; }
  bool isOpaqueContent() const override { return !resolvedIsClear(); }
  base::Size sizeThatFits(Node&, Proposal p) const override {
    // A shape takes the whole offer, an infinite one included, and falls back to 10 on an axis
    // without one.
    return {p.width.value_or(10), p.height.value_or(10)};
  }
  Paint paintFor(const Node& n) const {
    if (paint_) return *paint_;
    return n.env.foreground.value_or(Color::black());
  }
  Params params(const Node& n) const override {
    const Paint p = paintFor(n);
    // A plain colour can be animated as four numbers. A gradient gives no params, so a change to
    // or from one takes effect at once.
    if (const Color* c = std::get_if<Color>(&p)) return {{c->r, c->g, c->b, c->a}, 4};
    return {};
  }
  void render(const Node& n, RenderContext& rc) const override {
    base::Rect f = rc.frameOf(n);
    Paint paint = paintFor(n);
    const Params p = rc.paramsOf(n);
    // Four params are the colour of this moment and replace the target colour. Other paints come
    // with no params and stay as they were resolved.
    if (p.count == 4) paint = Color{p.v[0], p.v[1], p.v[2], p.v[3]};
    if (const Color* c = std::get_if<Color>(&paint); c && c->a <= 0) return;
    cairo_t* cr = rc.cr;
    cairo_save(cr);
    cairo_new_path(cr);
    // Cairo centres a line on its path, so the path moves in by half the width to put the line's
    // outer edge on the frame. The corner radius below shrinks by the same amount: width 4 and
    // radius 10 give an inset of 2 and a radius of 8, which the outer edge brings back to 10.
    if (mode_ == Mode::strokeBorder) f = f.insetBy(width_ / 2, width_ / 2);
    // The inset can use up a small frame. Nothing is drawn then, but the saved cairo state still
    // has to be restored.
    if (f.isNull()) {
      cairo_restore(cr);
      return;
    }
    Shape s = shape_;
    if (mode_ == Mode::strokeBorder && s.kind == Shape::Kind::roundedRectangle)
      s.cornerRadius = std::max(0.0, s.cornerRadius - width_ / 2);
    s.addPath(cr, f);
    setPaint(cr, paint, f);
    if (mode_ == Mode::fill || mode_ == Mode::foreground) {
      cairo_fill(cr);
    } else {
      cairo_set_line_width(cr, width_);
      cairo_stroke(cr);
    }
    cairo_restore(cr);
  }
  bool describe(const Node& n, std::string& line) const override {
    if (shape_.kind == Shape::Kind::roundedRectangle)
      line += " r=" + formatNumber(shape_.cornerRadius);
    if (shape_.kind == Shape::Kind::roundedRectangle || shape_.kind == Shape::Kind::capsule)
      line += shape_.curve == CornerCurve::continuous ? " continuous" : "";
    const char* verb = mode_ == Mode::stroke         ? " stroke="
                       : mode_ == Mode::strokeBorder ? " strokeBorder="
                                                     : " fill=";
    line += verb + describe(paintFor(n));
    if (mode_ == Mode::stroke || mode_ == Mode::strokeBorder)
      line += " width=" + formatNumber(width_);
    return true;
  }

 private:
  static std::string describe(const Paint& p) { return ui::describe(p); }
  bool resolvedIsClear() const {
    // Looks at an explicit paint alone. A shape that takes its paint from the environment counts
    // as not clear, because there is no node here to read it from.
    if (!paint_) return false;
    const Color* c = std::get_if<Color>(&*paint_);
    return c && c->a <= 0;
  }
  Shape shape_;
  Mode mode_;
  std::optional<Paint> paint_;
  double width_;
  std::string kind_;
};

class SpacerElement final : public Element {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  explicit SpacerElement(std::optional<double> minLength) : min_(minLength) {}
  std::string kind() const override { return "Spacer"; }
  bool isSpacer() const override { return true; }
  base::Size sizeThatFits(Node& n, Proposal p) const override {
    // Along the stack's axis a spacer takes its whole offer but no less than the minimum, 8 unless
    // set. Across it has no extent, so it does not thicken the stack. Offered 0 it answers 8 and
    // offered infinity it answers infinity, so distribute sees it as fully flexible and sizes it
    // after rigid children of equal priority.
    const double m = min_.value_or(8);
    if (n.env.stackAxis == Axis::horizontal) return {std::max(m, p.width.value_or(m)), 0};
    if (n.env.stackAxis == Axis::vertical) return {0, std::max(m, p.height.value_or(m))};
    // With no stack axis in the environment, as inside a ZStack, it spreads both ways.
    return {std::max(m, p.width.value_or(m)), std::max(m, p.height.value_or(m))};
  }
  bool describe(const Node&, std::string&) const override { return true; }

 private:
  std::optional<double> min_;
};

class DividerElement final : public Element {
 public:
  std::string kind() const override { return "Divider"; }
  bool isOpaqueContent() const override { return true; }
  base::Size sizeThatFits(Node& n, Proposal p) const override {
    // A missing or infinite offer becomes 0, so a divider does not decide how thick its stack is.
    // When the stack places its children it offers its real thickness, and the line then spans it.
    auto finite = [](std::optional<double> v) { return v && std::isfinite(*v) ? *v : 0.0; };
    // Inside a row the line is upright, 1 wide; in other places it lies flat, 1 high.
    if (n.env.stackAxis == Axis::horizontal) return {1, finite(p.height)};
    return {finite(p.width), 1};
  }
  void render(const Node& n, RenderContext& rc) const override {
    const base::Rect f = rc.frameOf(n);
    const Color c = Color::separator();
    cairo_set_source_rgba(rc.cr, c.r, c.g, c.b, c.a);
    cairo_rectangle(rc.cr, f.minX(), f.minY(), f.width(), f.height());
    cairo_fill(rc.cr);
  }
  bool describe(const Node&, std::string& line) const override {
    line += " color=" + Color::separator().hexString();
    return true;
  }
};

// --- Layout modifiers ---

class FrameElement final : public Modifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  FrameElement(View c, std::optional<double> w, std::optional<double> h, Alignment a)
      : Modifier(std::move(c)), w_(w), h_(h), a_(a) {}
  std::string kind() const override { return "Frame"; }
  base::Size sizeThatFits(Node& n, Proposal p) const override {
    const Proposal childP{w_ ? w_ : p.width, h_ ? h_ : p.height};
    // With both sides fixed the content has no say in the size and is not measured here; place
    // does that later.
    if (w_ && h_) return {*w_, *h_};
    const base::Size c = measure(n.children[0], childP);
    return {w_.value_or(c.width), h_.value_or(c.height)};
  }
  void place(Node& n, base::Rect r) const override {
    n.frame = r;
    Node& c = n.children[0];
    // The content is offered the frame's rect but keeps the size it answers with, so it can stick
    // out. Content of 60 by 20 centred in a frame of 100 by 40 starts 20 to the right and 10 down.
    const base::Size s = measure(c, {r.width(), r.height()});
    placeChild(c, aligned(s, r, a_));
  }
  bool describe(const Node&, std::string& line) const override {
    if (w_) line += " width=" + formatNumber(*w_);
    if (h_) line += " height=" + formatNumber(*h_);
    return true;
  }

 private:
  std::optional<double> w_, h_;
  Alignment a_;
};

class FlexFrameElement final : public Modifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  FlexFrameElement(View c, FrameSpec s) : Modifier(std::move(c)), s_(s) {}
  std::string kind() const override { return "Frame"; }
  static std::optional<double> clampProposal(std::optional<double> p, std::optional<double> ideal,
                                             std::optional<double> mn, std::optional<double> mx) {
    // Without an offer the ideal size is passed on, which may itself be missing, and the bounds
    // are not applied to it. With an offer the minimum is applied before the maximum, so the
    // maximum wins if the two cross.
    if (!p) return ideal;
    double v = *p;
    if (mn) v = std::max(*mn, v);
    if (mx) v = std::min(*mx, v);
    return v;
  }
  static double resolve(double child, std::optional<double> p, std::optional<double> ideal,
                        std::optional<double> mn, std::optional<double> mx) {
    // With neither bound on this axis the frame is as large as its content. A minimum lets it
    // shrink towards the offer: child 200, offer 150 and minimum 100 give max(100, min(200, 150))
    // = 150. A maximum lets it grow towards the offer: child 50, offer 300 and an infinite maximum
    // give 300, which is how a view fills its row.
    if (!mn && !mx) return child;
    // Stands in for a missing offer with the ideal size, or else with the child's own, which
    // leaves the child's size unchanged unless a bound forces it.
    const double proposed = p.value_or(ideal.value_or(child));
    double r = child;
    if (mn) r = std::max(*mn, std::min(r, proposed));
    if (mx) r = std::min(*mx, std::max(r, proposed));
    return r;
  }
  base::Size sizeThatFits(Node& n, Proposal p) const override {
    const Proposal childP{clampProposal(p.width, s_.idealWidth, s_.minWidth, s_.maxWidth),
                          clampProposal(p.height, s_.idealHeight, s_.minHeight, s_.maxHeight)};
    const base::Size c = measure(n.children[0], childP);
    return {resolve(c.width, p.width, s_.idealWidth, s_.minWidth, s_.maxWidth),
            resolve(c.height, p.height, s_.idealHeight, s_.minHeight, s_.maxHeight)};
  }
  void place(Node& n, base::Rect r) const override {
    n.frame = r;
    Node& c = n.children[0];
    // The bounds limit the content's offer here as well. In a rect 300 wide with a maximum of 200
    // the content is offered 200 and then aligned within the 300.
    const Proposal childP{clampProposal(r.width(), s_.idealWidth, s_.minWidth, s_.maxWidth),
                          clampProposal(r.height(), s_.idealHeight, s_.minHeight, s_.maxHeight)};
    const base::Size s = measure(c, childP);
    placeChild(c, aligned(s, r, s_.alignment));
  }
  bool describe(const Node&, std::string& line) const override {
    auto put = [&](const char* name, std::optional<double> v) {
      if (v) line += std::string(" ") + name + "=" + (std::isinf(*v) ? "inf" : formatNumber(*v));
    };
    put("minWidth", s_.minWidth), put("idealWidth", s_.idealWidth), put("maxWidth", s_.maxWidth);
    put("minHeight", s_.minHeight), put("idealHeight", s_.idealHeight),
        put("maxHeight", s_.maxHeight);
    return true;
  }

 private:
  FrameSpec s_;
};

class PaddingElement final : public Modifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  PaddingElement(View c, EdgeInsets e) : Modifier(std::move(c)), e_(e) {}
  std::string kind() const override { return "Padding"; }
  base::Size sizeThatFits(Node& n, Proposal p) const override {
    const double h = e_.leading + e_.trailing, v = e_.top + e_.bottom;
    // A missing offer stays missing, and a real one does not fall below 0. With 8 on both sides an
    // offer of 100 becomes 84, and a child that answers 60 makes the node 76 wide.
    auto shrink = [](std::optional<double> x, double by) -> std::optional<double> {
      if (!x) return x;
      return std::max(0.0, *x - by);
    };
    const base::Size c = measure(n.children[0], {shrink(p.width, h), shrink(p.height, v)});
    return {c.width + h, c.height + v};
  }
  void place(Node& n, base::Rect r) const override {
    n.frame = r;
    // Leading and top always shift the child. If the rect is smaller than the insets, the child
    // gets an extent of 0 and not a negative one.
    placeChild(n.children[0], {r.minX() + e_.leading, r.minY() + e_.top,
                               std::max(0.0, r.width() - e_.leading - e_.trailing),
                               std::max(0.0, r.height() - e_.top - e_.bottom)});
  }
  bool describe(const Node&, std::string& line) const override {
    if (e_.top == e_.leading && e_.top == e_.bottom && e_.top == e_.trailing) {
      line += " " + formatNumber(e_.top);
    } else {
      line += " top=" + formatNumber(e_.top) + " leading=" + formatNumber(e_.leading) +
              " bottom=" + formatNumber(e_.bottom) + " trailing=" + formatNumber(e_.trailing);
    }
    return true;
  }

 private:
  EdgeInsets e_;
};

class FixedSizeElement final : public Modifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  FixedSizeElement(View c, bool h, bool v) : Modifier(std::move(c)), h_(h), v_(v) {}
  std::string kind() const override { return "FixedSize"; }
  // Removing an axis from the proposal asks the child for its ideal size there. A text, for
  // example, is measured without a width limit and so is not wrapped to the offer.
  Proposal adjust(Proposal p) const {
    if (h_) p.width.reset();
    if (v_) p.height.reset();
    return p;
  }
  base::Size sizeThatFits(Node& n, Proposal p) const override {
    return measure(n.children[0], adjust(p));
  }
  void place(Node& n, base::Rect r) const override {
    n.frame = r;
    const base::Size s = measure(n.children[0], adjust({r.width(), r.height()}));
    // The child keeps its own size even when that exceeds the rect, and centring makes it spill
    // out equally on both sides.
    placeChild(n.children[0], aligned(s, r, Alignment::center()));
  }

 private:
  bool h_, v_;
};

class PriorityElement final : public Modifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  PriorityElement(View c, double p) : Modifier(std::move(c)), p_(p) {}
  std::string kind() const override { return "LayoutPriority"; }
  // distribute reads this from the outermost element of each stack child, so layoutPriority has to
  // be the last modifier applied to have an effect there.
  double layoutPriority() const override { return p_; }

 private:
  double p_;
};

// children[primary] sizes the node; the other child is laid over or under it.
class OverlayElement final : public Element {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  OverlayElement(View primary, View secondary, Alignment a, bool background)
      : primary_(std::move(primary)), secondary_(std::move(secondary)), a_(a), bg_(background) {}
  std::string kind() const override { return bg_ ? "Background" : "Overlay"; }
  // Index of the child that sets the size. Children are drawn in list order, so a background
  // stands first and pushes the primary to 1.
  int primary() const { return bg_ ? 1 : 0; }
  void expand(Node& n, Resolver& r) const override {
    if (bg_) {
      // The components follow the role and not the position: the primary is "0" and the other
      // child "1" in both branches.
      n.children.push_back(r.child(secondary_, n, "1"));
      n.children.push_back(r.child(primary_, n, "0"));
    } else {
      n.children.push_back(r.child(primary_, n, "0"));
      n.children.push_back(r.child(secondary_, n, "1"));
    }
  }
  base::Size sizeThatFits(Node& n, Proposal p) const override {
    return measure(n.children[primary()], p);
  }
  bool describe(const Node&, std::string&) const override { return true; }
  void place(Node& n, base::Rect r) const override {
    n.frame = r;
    placeChild(n.children[primary()], r);
    // The second child is offered the final rect of the primary and aligned in it. Its size has no
    // influence on the node, so it may stick out.
    Node& s = n.children[1 - primary()];
    placeChild(s, aligned(measure(s, {r.width(), r.height()}), r, a_));
  }

 private:
  View primary_, secondary_;
  Alignment a_;
  bool bg_;
};

// --- Drawing effects ---

class OpacityElement final : public Modifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  OpacityElement(View c, double o) : Modifier(std::move(c)), o_(o) {}
  std::string kind() const override { return "Opacity"; }
  Params params(const Node&) const override { return {{o_}, 1}; }
  std::optional<double> opacityEffect() const override { return o_; }
  void render(const Node& n, RenderContext& rc) const override {
    // The value can lie outside 0 to 1 when an animation overshoots, hence the clamp. At 0 the
    // subtree is skipped, which also saves the compositing.
    const double o = std::clamp(rc.paramsOf(n).v[0], 0.0, 1.0);
    if (o <= 0) return;
    drawComposited(rc.cr, rc.subtreeBounds(n), {o, 0, std::nullopt}, [&] { rc.renderChildren(n); });
  }
  bool describe(const Node&, std::string& line) const override {
    line += " opacity=" + formatNumber(o_);
    return false;
  }

 private:
  double o_;
};

class OffsetElement final : public Modifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  OffsetElement(View c, double x, double y) : Modifier(std::move(c)), x_(x), y_(y) {}
  std::string kind() const override { return "Offset"; }
  Params params(const Node&) const override { return {{x_, y_}, 2}; }
  // Takes a point from outside back into the space in which the children were laid out, the
  // reverse of the shift in render. It uses the target offset, not the value in the middle of an
  // animation.
  base::Point mapPoint(const Node&, base::Point p) const override { return {p.x - x_, p.y - y_}; }
  void render(const Node& n, RenderContext& rc) const override {
    const Params p = rc.paramsOf(n);
    cairo_save(rc.cr);
    // The shift applies to drawing alone: the frames in the layout stay where they are, and
    // neighbours do not move.
    cairo_translate(rc.cr, p.v[0], p.v[1]);
    rc.renderChildren(n);
    cairo_restore(rc.cr);
  }
  bool describe(const Node&, std::string& line) const override {
    line += " offset=(" + formatNumber(x_) + ", " + formatNumber(y_) + ")";
    return false;
  }

 private:
  double x_, y_;
};

class ScaleElement final : public Modifier {
 public:
  ScaleElement(View c, double sx, double sy, UnitPoint a)
      : Modifier(std::move(c)), sx_(sx), sy_(sy), a_(a) {}
  std::string kind() const override { return "Scale"; }
  Params params(const Node&) const override { return {{sx_, sy_}, 2}; }
  base::Point mapPoint(const Node& n, base::Point p) const override {
    const base::Point a = a_.in(n.frame);
    // A scale of 0 cannot be undone. The point returned is so far away that it falls outside
    // ordinary frames, and the division by zero is avoided.
    if (sx_ == 0 || sy_ == 0) return {1e300, 1e300};
    return {a.x + (p.x - a.x) / sx_, a.y + (p.y - a.y) / sy_};
  }
  void render(const Node& n, RenderContext& rc) const override {
    const Params p = rc.paramsOf(n);
    // Cairo puts a context into an error state when given a matrix that has no inverse, which
    // would stop later drawing too, so a scale of 0 draws nothing.
    if (p.v[0] == 0 || p.v[1] == 0) return;
    const base::Point a = a_.in(rc.frameOf(n));
    cairo_save(rc.cr);
    // The last of these calls acts first on the content: the anchor moves to the origin, the scale
    // is applied there, and the anchor moves back. With the anchor at 50 and a scale of 2, x = 60
    // becomes 10, then 20, then 70.
    cairo_translate(rc.cr, a.x, a.y);
    cairo_scale(rc.cr, p.v[0], p.v[1]);
    cairo_translate(rc.cr, -a.x, -a.y);
    rc.renderChildren(n);
    cairo_restore(rc.cr);
  }
  bool describe(const Node&, std::string& line) const override {
    line += " scale=" + formatNumber(sx_);
    if (sy_ != sx_) line += "x" + formatNumber(sy_);
    return false;
  }

 private:
  double sx_, sy_;
  UnitPoint a_;
};

class RotationElement final : public Modifier {
 public:
  RotationElement(View c, double r, UnitPoint a) : Modifier(std::move(c)), r_(r), a_(a) {}
  std::string kind() const override { return "Rotation"; }
  Params params(const Node&) const override { return {{r_}, 1}; }
  base::Point mapPoint(const Node& n, base::Point p) const override {
    const base::Point a = a_.in(n.frame);
    // Turning by the opposite angle undoes the rotation in render. For a quarter turn, a point 10
    // to the right of the anchor maps to one 10 above it, which is the spot that render turns to
    // the right.
    const double c = std::cos(-r_), s = std::sin(-r_);
    const double dx = p.x - a.x, dy = p.y - a.y;
    return {a.x + dx * c - dy * s, a.y + dx * s + dy * c};
  }
  void render(const Node& n, RenderContext& rc) const override {
    const base::Point a = a_.in(rc.frameOf(n));
    cairo_save(rc.cr);
    cairo_translate(rc.cr, a.x, a.y);
    cairo_rotate(rc.cr, rc.paramsOf(n).v[0]);
    cairo_translate(rc.cr, -a.x, -a.y);
    rc.renderChildren(n);
    cairo_restore(rc.cr);
  }
  bool describe(const Node&, std::string& line) const override {
    line += " rotation=" + formatNumber(r_);
    return false;
  }

 private:
  double r_;
  UnitPoint a_;
};

class BlurElement final : public Modifier {
 public:
  BlurElement(View c, double r) : Modifier(std::move(c)), r_(r) {}
  std::string kind() const override { return "Blur"; }
  Params params(const Node&) const override { return {{r_}, 1}; }
  void render(const Node& n, RenderContext& rc) const override {
    // The animated radius goes through the compositing step at full opacity. The bounds get a
    // slack of a tenth of the larger side, since a blur spreads beyond the frames.
    drawComposited(rc.cr, rc.subtreeBounds(n, 0.1), {1, rc.paramsOf(n).v[0], std::nullopt},
                   [&] { rc.renderChildren(n); });
  }
  bool describe(const Node&, std::string& line) const override {
    line += " blur=" + formatNumber(r_);
    return false;
  }

 private:
  double r_;
};

class ShadowElement final : public Modifier {
 public:
  ShadowElement(View c, DropShadow s) : Modifier(std::move(c)), s_(s) {}
  std::string kind() const override { return "Shadow"; }
  void render(const Node& n, RenderContext& rc) const override {
    const base::Rect bounds = rc.subtreeBounds(n, 0.1);
    // A shadow is blurred once for each look of what casts it; the content
    // itself is drawn as usual over it.
    std::string key;
    // There are two ways to the same picture. If the subtree can be keyed and drawShadow succeeds,
    // the content is drawn over the shadow. If drawKey fails, the key may be half filled and must
    // not be used; the && keeps it from reaching drawShadow, and shadow and content are composited
    // together below.
    if (rc.drawKey(n, key) &&
        rc.graph.pictures.drawShadow(rc.cr, key, bounds, s_, [&](cairo_t* cr) {
          // What casts the shadow is drawn into the context passed in. Graph, time and ghostParams
          // are those of the current frame, so the shadow has the same shape as the content drawn
          // after it.
          RenderContext inner{cr, rc.graph, rc.now, rc.ghostParams};
          inner.renderChildren(n);
        })) {
      rc.renderChildren(n);
      return;
    }
    drawComposited(rc.cr, bounds, {1, 0, s_}, [&] { rc.renderChildren(n); });
  }
  bool describe(const Node&, std::string& line) const override {
    line += " shadow=" + s_.color.hexString() + "/" + formatNumber(s_.radius);
    return false;
  }

 private:
  DropShadow s_;
};

class ClipElement final : public Modifier {
 public:
  ClipElement(View c, Shape s) : Modifier(std::move(c)), s_(s) {}
  std::string kind() const override { return "Clip"; }
  void render(const Node& n, RenderContext& rc) const override {
    cairo_save(rc.cr);
    // Without this, a path left over from earlier drawing would become part of the clip.
    cairo_new_path(rc.cr);
    s_.addPath(rc.cr, rc.frameOf(n));
    cairo_clip(rc.cr);
    rc.renderChildren(n);
    cairo_restore(rc.cr);
  }
  bool describe(const Node&, std::string& line) const override {
    line += std::string(" clip=") + s_.name();
    return false;
  }

 private:
  Shape s_;
};

class ContentShapeElement final : public Modifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  ContentShapeElement(View c, Shape s) : Modifier(std::move(c)), s_(s) {}
  std::string kind() const override { return "ContentShape"; }
  const Shape* contentShape() const override { return &s_; }

 private:
  Shape s_;
};

class HiddenElement final : public Modifier {
 public:
  using Modifier::Modifier;
  std::string kind() const override { return "Hidden"; }
  // Inherits the default sizing and placing, so the content keeps its room in the layout.
  // renderNode and appendSubtreeKey both check this flag and skip the subtree.
  bool isHidden() const override { return true; }
  void render(const Node&, RenderContext&) const override {}
  bool describe(const Node&, std::string& line) const override {
    line += " hidden";
    return false;
  }
};

class HitTestingElement final : public Modifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  HitTestingElement(View c, bool allows) : Modifier(std::move(c)), allows_(allows) {}
  std::string kind() const override { return "AllowsHitTesting"; }
  // The stored flag says "allows" and the question asked is "blocks", hence the negation.
  bool blocksHitTesting() const override { return !allows_; }

 private:
  bool allows_;
};

class EnvElement final : public Modifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  EnvElement(View c, std::function<void(Environment&)> f)
      : Modifier(std::move(c)), f_(std::move(f)) {}
  std::string kind() const override { return "Environment"; }
  void expand(Node& n, Resolver& r) const override {
    // The change must come before the content is resolved, because a child copies its parent's
    // environment when it is made. With font(A) followed by font(B) the outer B is written first
    // and the inner A then overwrites it, so the modifier nearest the content wins.
    f_(n.env);
    Modifier::expand(n, r);
  }

 private:
  std::function<void(Environment&)> f_;
};

class IdElement final : public Modifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  IdElement(View c, Key k) : Modifier(std::move(c)), k_(std::move(k)) {}
  std::string kind() const override { return "Id"; }
  // Read by componentFor while the node's id is being put together. The element has no further
  // effect on layout or drawing.
  const Key& key() const { return k_; }

 private:
  Key k_;
};

class AnimationElement final : public Modifier {
 public:
  AnimationElement(View c, std::optional<Animation> a, Key v)
      : Modifier(std::move(c)), a_(a), v_(std::move(v)) {}
  std::string kind() const override { return "Animation"; }
  void expand(Node& n, Resolver& r) const override {
    Slot& slot = r.graph().slots[n.id];
    // On the first resolve there is no earlier value, so appearing does not count as a change. The
    // new value is stored each time, which makes the next comparison one against the last resolve.
    const bool changed = slot.animationValue && *slot.animationValue != v_;
    slot.animationValue = v_;
    const Resolver::Override saved = r.override;
    if (changed) {
      // The override counts as set even when a_ is empty, so a change with no animation also shuts
      // out the graph's pending one. The node itself was made before this point and has to be
      // given the animation by hand.
      r.override = {true, a_};
      n.animation = a_;
    }
    Modifier::expand(n, r);
    // Put back so that siblings resolved after this subtree do not take over its animation.
    r.override = saved;
  }

 private:
  std::optional<Animation> a_;
  Key v_;
};

class TransitionElement final : public Modifier {
 public:
  TransitionElement(View c, Transition t) : Modifier(std::move(c)), t_(t) {}
  std::string kind() const override { return "Transition"; }
  void expand(Node& n, Resolver& r) const override {
    n.transition = t_;
    Modifier::expand(n, r);
  }
  // The resting state: full opacity and a scale of 1. Values on the way in or out reach render
  // through paramsOf, from the slot or from ghostParams.
  Params params(const Node&) const override { return {{1, 1}, 2}; }
  void render(const Node& n, RenderContext& rc) const override {
    const Params p = rc.paramsOf(n);
    // At rest the content is drawn directly, which spares the compositing. Opacity may overshoot 1
    // and still count as rest, while the scale has to be exactly 1.
    if (p.v[0] >= 1 && p.v[1] == 1) return rc.renderChildren(n);
    const base::Rect f = rc.frameOf(n);
    const base::Point a = t_.anchor.in(f);
    cairo_save(rc.cr);
    cairo_translate(rc.cr, a.x, a.y);
    // The lower limit keeps the matrix invertible when the scale reaches 0; cairo would otherwise
    // put the context into an error state.
    cairo_scale(rc.cr, std::max(p.v[1], 1e-6), std::max(p.v[1], 1e-6));
    cairo_translate(rc.cr, -a.x, -a.y);
    drawComposited(rc.cr, rc.subtreeBounds(n), {std::clamp(p.v[0], 0.0, 1.0), 0, std::nullopt},
                   [&] { rc.renderChildren(n); });
    cairo_restore(rc.cr);
  }

 private:
  Transition t_;
};

class MatchedElement final : public Modifier {
 public:
  MatchedElement(View c, std::string key) : Modifier(std::move(c)), key_(std::move(key)) {}
  std::string kind() const override { return "MatchedGeometry"; }
  const std::string& key() const { return key_; }
  void describePresentation(const Node& n, const Graph& g, double now,
                            std::string& line) const override {
    auto it = g.slots.find(n.id);
    if (it == g.slots.end() || !it->second.laidOut) return;
    // The slot's frame is animated, while n.frame is where layout put the node. The two differ
    // only while the element is on its way, and the dump then shows the frame being drawn.
    const base::Rect drawn = it->second.frame.value(now);
    if (!(drawn == n.frame)) line += " matched=" + formatRect(drawn);
  }
  void render(const Node& n, RenderContext& rc) const override {
    // The subtree is drawn mapped from its laid-out frame onto the frame
    // that the effect animates.
    const base::Rect to = rc.frameOf(n), from = n.frame;
    // Equal frames need no mapping, and a frame without width or height gives no factor to scale
    // by.
    if (to == from || from.width() <= 0 || from.height() <= 0) return rc.renderChildren(n);
    cairo_save(rc.cr);
    // Maps one rect onto the other. From (10, 10) sized 100 by 50 to (200, 20) sized 50 by 25 the
    // factor is 0.5: the corner (110, 60) becomes (100, 50), then (50, 25), then (250, 45).
    cairo_translate(rc.cr, to.minX(), to.minY());
    cairo_scale(rc.cr, to.width() / from.width(), to.height() / from.height());
    cairo_translate(rc.cr, -from.minX(), -from.minY());
    rc.renderChildren(n);
    cairo_restore(rc.cr);
  }

 private:
  std::string key_;
};

class KeyframeElement final : public Modifier {
 public:
  KeyframeElement(View c, double initial, Key trigger, KeyframeTrack track,
                  std::function<Effects(double)> apply)
      : Modifier(std::move(c)),
        initial_(initial),
        trigger_(std::move(trigger)),
        track_(std::move(track)),
        apply_(std::move(apply)) {}
  std::string kind() const override { return "KeyframeAnimator"; }
  void expand(Node& n, Resolver& r) const override {
    Slot& slot = r.graph().slots[n.id];
    // A changed trigger starts the track over from now. The first trigger seen is only recorded
    // and does not set the start.
    if (slot.keyframeTrigger && *slot.keyframeTrigger != trigger_)
      slot.keyframeStart = Graph::now();
    slot.keyframeTrigger = trigger_;
    Modifier::expand(n, r);
  }
  double valueAt(const Graph& g, const std::string& id, double now) const {
    auto it = g.slots.find(id);
    if (it == g.slots.end()) return initial_;
    const double t = now - it->second.keyframeStart;
    // Outside the track's time the initial value applies, so when the track has run out the effect
    // returns to the initial value and does not stay at the last keyframe.
    if (t < 0 || t >= track_.duration()) return initial_;
    return track_.value(initial_, t);
  }
  void describePresentation(const Node& n, const Graph& g, double now,
                            std::string& line) const override {
    const double v = valueAt(g, n.id, now);
    if (v != initial_) line += " keyframe=" + formatNumber(v);
  }
  void render(const Node& n, RenderContext& rc) const override {
    // The value is worked out from the time of the frame at each render, so a running track needs
    // no new resolve or layout to move on.
    const Effects e = apply_(valueAt(rc.graph, n.id, rc.now));
    const base::Rect f = rc.frameOf(n);
    cairo_save(rc.cr);
    cairo_translate(rc.cr, e.offset.width, e.offset.height);
    const base::Point a = e.scaleAnchor.in(f);
    // Read from the last call up: the content is scaled and then turned, both about the anchor,
    // and then moved by the offset. The offset is therefore neither scaled nor turned. The floor
    // on the scale keeps the matrix invertible.
    cairo_translate(rc.cr, a.x, a.y);
    cairo_rotate(rc.cr, e.rotation);
    cairo_scale(rc.cr, std::max(e.scale, 1e-6), std::max(e.scale, 1e-6));
    cairo_translate(rc.cr, -a.x, -a.y);
    if (e.opacity < 1)
      drawComposited(rc.cr, rc.subtreeBounds(n), {std::max(0.0, e.opacity), 0, std::nullopt},
                     [&] { rc.renderChildren(n); });
    else
      rc.renderChildren(n);
    cairo_restore(rc.cr);
  }

 private:
  double initial_;
  Key trigger_;
  KeyframeTrack track_;
  std::function<Effects(double)> apply_;
};

// --- Interaction ---

class TapElement final : public Modifier {
 public:
  TapElement(View c, std::function<void()> f) : Modifier(std::move(c)), f_(std::move(f)) {}
  std::string kind() const override { return "Tap"; }
  // The address of a member, valid as long as the element is; the node's shared pointer keeps it
  // alive. It is not null when the function is empty.
  const std::function<void()>* tapAction() const override { return &f_; }

 private:
  std::function<void()> f_;
};

class RightClickElement final : public Modifier {
 public:
  RightClickElement(View c, std::function<void()> f) : Modifier(std::move(c)), f_(std::move(f)) {}
  std::string kind() const override { return "RightClick"; }
  const std::function<void()>* rightClickAction() const override { return &f_; }

 private:
  std::function<void()> f_;
};

class HoverElement final : public Modifier {
 public:
  HoverElement(View c, std::function<void(bool)> f) : Modifier(std::move(c)), f_(std::move(f)) {}
  std::string kind() const override { return "Hover"; }
  const std::function<void(bool)>* hoverAction() const override { return &f_; }

 private:
  std::function<void(bool)> f_;
};

class DragElement final : public Modifier {
 public:
  DragElement(View c, std::function<DragItem()> f) : Modifier(std::move(c)), f_(std::move(f)) {}
  std::string kind() const override { return "DragSource"; }
  // Calling the provider is left to whoever asks for this pointer, so resolving and drawing the
  // view create no DragItem.
  const std::function<DragItem()>* dragProvider() const override { return &f_; }

 private:
  std::function<DragItem()> f_;
};

class DropElement final : public Modifier {
 public:
  DropElement(View c, std::vector<std::string> types, DropDelegate d)
      : Modifier(std::move(c)), types_(std::move(types)), d_(std::move(d)) {}
  // The accepted types and the delegate come from one element, so both belong to the same node
  // when a drop is matched.
  std::string kind() const override { return "DropTarget"; }
  const std::vector<std::string>* dropTypes() const override { return &types_; }
  const DropDelegate* dropDelegate() const override { return &d_; }

 private:
  std::vector<std::string> types_;
  DropDelegate d_;
};

class HelpElement final : public Modifier {
 public:
  // A tooltip changes nothing that is drawn, so it adds nothing to the key and lets the subtree
  // above keep its kept picture.
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  HelpElement(View c, std::string t) : Modifier(std::move(c)), t_(std::move(t)) {}
  std::string kind() const override { return "Help"; }
  bool describe(const Node&, std::string& line) const override {
    line += " help=\"" + t_ + "\"";
    return false;
  }

 private:
  std::string t_;
};

class AccessibilityElement final : public Modifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  AccessibilityElement(View c, std::string label, std::string identifier)
      : Modifier(std::move(c)), label_(std::move(label)), id_(std::move(identifier)) {}
  std::string kind() const override { return "Accessibility"; }
  const std::string* accessibilityLabel() const override {
    // Empty means "not set". Label and identifier are set by separate modifiers, so one element
    // normally has one of the two and must report null for the other.
    return label_.empty() ? nullptr : &label_;
  }
  const std::string* accessibilityIdentifier() const override {
    return id_.empty() ? nullptr : &id_;
  }
  bool describe(const Node&, std::string& line) const override {
    if (!label_.empty()) line += " label=\"" + label_ + "\"";
    if (!id_.empty()) line += " id=\"" + id_ + "\"";
    return false;
  }

 private:
  std::string label_, id_;
};

// --- Lifecycle ---

class AppearElement final : public Modifier {
 public:
  AppearElement(View c, std::function<void()> f) : Modifier(std::move(c)), f_(std::move(f)) {}
  std::string kind() const override { return "OnAppear"; }
  void expand(Node& n, Resolver& r) const override {
    // inserted is true while the node's slot has not yet been laid out. The callback is queued
    // because the tree is only half built here. It is queued before the content is resolved, so an
    // outer callback stands ahead of the inner ones.
    if (n.inserted && f_) r.afterLayout.push_back(f_);
    Modifier::expand(n, r);
  }

 private:
  std::function<void()> f_;
};

class DisappearElement final : public Modifier {
 public:
  DisappearElement(View c, std::function<void()> f) : Modifier(std::move(c)), f_(std::move(f)) {}
  std::string kind() const override { return "OnDisappear"; }
  void expand(Node& n, Resolver& r) const override {
    // Stored in the slot, which belongs to the graph and can outlive this node. It is written
    // again at each resolve, so the slot holds the latest closure.
    r.graph().slots[n.id].onDisappear = f_;
    Modifier::expand(n, r);
  }

 private:
  std::function<void()> f_;
};

class ChangeElement final : public Modifier {
 public:
  ChangeElement(View c, Key k, std::function<void()> f, bool initial)
      : Modifier(std::move(c)), k_(std::move(k)), f_(std::move(f)), initial_(initial) {}
  std::string kind() const override { return "OnChange"; }
  void expand(Node& n, Resolver& r) const override {
    Slot& slot = r.graph().slots[n.id];
    // With an earlier value the callback fires on a difference; on the first resolve it fires only
    // if asked for with initial. The new value is recorded whether or not it fires, so one change
    // fires once.
    const bool fire = slot.changeValue ? *slot.changeValue != k_ : initial_;
    slot.changeValue = k_;
    if (fire && f_) r.afterLayout.push_back(f_);
    Modifier::expand(n, r);
  }

 private:
  Key k_;
  std::function<void()> f_;
  bool initial_;
};

class TaskElement final : public Modifier {
 public:
  TaskElement(View c, Key k, std::function<base::Task<void>()> f)
      : Modifier(std::move(c)), k_(std::move(k)), f_(std::move(f)) {}
  std::string kind() const override { return "Task"; }
  void expand(Node& n, Resolver& r) const override {
    Slot& slot = r.graph().slots[n.id];
    // Starts on the first resolve and again when the key changes. The key is recorded now although
    // the start comes later, so another resolve in between does not queue the same task a second
    // time.
    const bool start = !slot.taskKey || *slot.taskKey != k_;
    slot.taskKey = k_;
    if (start) {
      // The closure runs after layout, when the graph or the slot may be gone. It therefore keeps
      // a weak pointer and the id instead of references, and its own copy of the factory.
      std::weak_ptr<Graph> weak = r.graph().weak_from_this();
      const std::string id = n.id;
      auto factory = f_;
      r.afterLayout.push_back([weak, id, factory] {
        auto graph = weak.lock();
        // Gives up quietly if the graph no longer exists or there is no scheduler to run the task.
        if (!graph || !base::Scheduler::isInstalled()) return;
        auto it = graph->slots.find(id);
        if (it == graph->slots.end()) return;
        // The task started for the former key is cancelled before its handle is replaced, so two
        // of them do not run on for one node.
        it->second.task.cancel();
        it->second.task = base::runOnMain(factory());
      });
    }
    Modifier::expand(n, r);
  }

 private:
  Key k_;
  std::function<base::Task<void>()> f_;
};

class GeometryElement final : public Modifier {
 public:
  GeometryElement(View c, std::function<void(base::Rect)> f)
      : Modifier(std::move(c)), f_(std::move(f)) {}
  std::string kind() const override { return "OnGeometryChange"; }
  // Nothing is called from here; detail::geometryAction gives the hosting view access to this
  // callback.
  const std::function<void(base::Rect)>& action() const { return f_; }

 private:
  std::function<void(base::Rect)> f_;
};

// --- Containers ---

class GroupElement final : public Element {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  explicit GroupElement(std::vector<View> items) : items_(std::move(items)) {}
  std::string kind() const override { return "Group"; }
  // Lets Resolver::append put the items straight into the parent's list, so a group inside a stack
  // adds no node and its items are spaced like the others. expand serves the places that need a
  // single node, such as the content of a modifier.
  const std::vector<View>* groupItems() const override { return &items_; }
  // Outside a stack a group behaves as a vertical stack of its items.
  void expand(Node& n, Resolver& r) const override {
    for (std::size_t i = 0; i < items_.size(); ++i)
      r.append(n.children, items_[i], n, std::to_string(i));
  }
  base::Size sizeThatFits(Node& n, Proposal p) const override {
    // The items are offered the same proposal and later share one rect, one over the other, so the
    // node is as wide as the widest and as high as the highest.
    base::Size s;
    for (Node& c : n.children) {
      const base::Size cs = measure(c, p);
      s.width = std::max(s.width, cs.width);
      s.height = std::max(s.height, cs.height);
    }
    return s;
  }
  void place(Node& n, base::Rect r) const override {
    n.frame = r;
    for (Node& c : n.children) placeChild(c, aligned(measure(c, {r.width(), r.height()}), r, {}));
  }

 private:
  std::vector<View> items_;
};

class StackElement final : public Element {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  enum class Kind { h, v, z };
  StackElement(Kind k, StackSpec s, std::vector<View> children)
      : k_(k), s_(s), children_(std::move(children)) {}
  std::string kind() const override {
    return k_ == Kind::h ? "HStack" : k_ == Kind::v ? "VStack" : "ZStack";
  }
  void expand(Node& n, Resolver& r) const override {
    // The axis goes into the environment, where Spacer and Divider find it even with modifiers in
    // between. A ZStack clears it, so the axis of an outer stack does not reach its children.
    if (k_ != Kind::z)
      n.env.stackAxis = k_ == Kind::h ? Axis::horizontal : Axis::vertical;
    else
      n.env.stackAxis.reset();
    // The index becomes part of the id. Inserting a view at the front therefore shifts the ids,
    // and the state, of those after it, unless they carry explicit ids.
    for (std::size_t i = 0; i < children_.size(); ++i)
      r.append(n.children, children_[i], n, std::to_string(i));
  }

  // Main and cross extents of a size or proposal.
  double main(base::Size s) const { return k_ == Kind::h ? s.width : s.height; }
  double cross(base::Size s) const { return k_ == Kind::h ? s.height : s.width; }
  // Takes main and cross in that order and puts them where the axis wants them, so the sharing
  // code below need not tell rows from columns.
  Proposal prop(std::optional<double> m, std::optional<double> c) const {
    return k_ == Kind::h ? Proposal{m, c} : Proposal{c, m};
  }

  // Sizes of the children for a main-axis proposal, as the framework's
  // stacks share space: the least flexible children first, each offered an
  // even share of what is left.
  std::vector<base::Size> distribute(Node& n, std::optional<double> mainP,
                                     std::optional<double> crossP) const {
    const std::size_t count = n.children.size();
    std::vector<base::Size> sizes(count);
    if (count == 0) return sizes;
    // One gap fewer than there are children. The count is unsigned, so with none the subtraction
    // would wrap to a huge number; the return above prevents that.
    const double spacing = s_.spacing * (count - 1);
    // With no room to share out, the children take their ideal lengths.
    if (!mainP) {
      for (std::size_t i = 0; i < count; ++i)
        sizes[i] = measure(n.children[i], prop(std::nullopt, crossP));
      return sizes;
    }
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::vector<double> flex(count), priority(count);
    for (std::size_t i = 0; i < count; ++i) {
      Node& c = n.children[i];
      // Probes the shortest and the longest answer. A frame fixed at 50 answers 50 twice and has
      // flexibility 0, while a plain spacer answers 8 and infinity. The measurements stay in the
      // node's cache for later.
      const double lo = main(measure(c, prop(0.0, crossP)));
      const double hi = main(measure(c, prop(infinity, crossP)));
      flex[i] = hi - lo;
      priority[i] = c.element->layoutPriority();
    }
    // Higher priority first, then the less flexible. Priority settles the order alone; the offer
    // is still an even share of what remains. The sort is stable, so equal children keep their
    // order in the view.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      if (priority[a] != priority[b]) return priority[a] > priority[b];
      return flex[a] < flex[b];
    });
    double remaining = std::max(0.0, *mainP - spacing);
    std::size_t left = count;
    for (std::size_t i : order) {
      // Example: a width of 200 and a spacing of 10 with a frame of 50 and a spacer. 190 remain;
      // the frame is offered 95 and takes 50, and the spacer is then offered all of the 140 left.
      // Sizing the spacer first would have offered it 95 and left 45 unused.
      const double share = remaining / static_cast<double>(left);
      sizes[i] = measure(n.children[i], prop(share, crossP));
      // A child may take more than its share. The rest then stops at 0, so later children are
      // offered nothing instead of a negative length.
      remaining = std::max(0.0, remaining - main(sizes[i]));
      --left;
    }
    return sizes;
  }

  base::Size sizeThatFits(Node& n, Proposal p) const override {
    // A ZStack offers the whole proposal to each child and is as large as the widest and the
    // highest of them.
    if (k_ == Kind::z) {
      base::Size s;
      for (Node& c : n.children) {
        const base::Size cs = measure(c, p);
        s.width = std::max(s.width, cs.width), s.height = std::max(s.height, cs.height);
      }
      return s;
    }
    const auto mainP = k_ == Kind::h ? p.width : p.height;
    const auto crossP = k_ == Kind::h ? p.height : p.width;
    const auto sizes = distribute(n, mainP, crossP);
    // The gaps are added to the main length; the empty case is kept apart because the size is
    // unsigned. Across, the thickest child decides.
    double m = sizes.empty() ? 0 : s_.spacing * (sizes.size() - 1), c = 0;
    for (const auto& s : sizes) m += main(s), c = std::max(c, cross(s));
    return k_ == Kind::h ? base::Size{m, c} : base::Size{c, m};
  }

  void place(Node& n, base::Rect r) const override {
    n.frame = r;
    if (k_ == Kind::z) {
      for (Node& c : n.children)
        placeChild(c, aligned(measure(c, {r.width(), r.height()}), r, s_.alignment));
      return;
    }
    const bool h = k_ == Kind::h;
    // The space is shared out again for the final rect, which can differ from the proposal that
    // sizeThatFits saw. Offers that come up again are answered from the cache in measure.
    const auto sizes = distribute(n, h ? r.width() : r.height(), h ? r.height() : r.width());
    double cursor = h ? r.minX() : r.minY();
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      const base::Size s = sizes[i];
      base::Rect slot;
      if (h) {
        // The main axis is filled from the cursor on; the alignment acts across it alone, with top
        // as the case that needs no change.
        double y = r.minY();
        if (s_.alignment.vertical == VerticalAlignment::center)
          y = r.midY() - s.height / 2;
        else if (s_.alignment.vertical == VerticalAlignment::bottom)
          y = r.maxY() - s.height;
        slot = {cursor, y, s.width, s.height};
        // The cursor moves on by the size the child took and not by the share it was offered.
        // Children that take too much run past the end of the rect.
        cursor += s.width + s_.spacing;
      } else {
        double x = r.minX();
        if (s_.alignment.horizontal == HorizontalAlignment::center)
          x = r.midX() - s.width / 2;
        else if (s_.alignment.horizontal == HorizontalAlignment::trailing)
          x = r.maxX() - s.width;
        slot = {x, cursor, s.width, s.height};
        cursor += s.height + s_.spacing;
      }
      placeChild(n.children[i], slot);
    }
  }
  bool describe(const Node&, std::string& line) const override {
    if (k_ != Kind::z) line += " spacing=" + formatNumber(s_.spacing);
    return true;
  }

 private:
  Kind k_;
  StackSpec s_;
  std::vector<View> children_;
};

class GridElement final : public Element {
 public:
  // `vertical`: items flow in rows under fixed columns (LazyVGrid); else in
  // columns along fixed rows (LazyHGrid).
  GridElement(bool vertical, std::vector<GridItem> tracks, double spacing, std::vector<View> c)
      : vertical_(vertical),
        tracks_(std::move(tracks)),
        spacing_(spacing),
        children_(std::move(c)) {}
  std::string kind() const override { return vertical_ ? "LazyVGrid" : "LazyHGrid"; }
  void expand(Node& n, Resolver& r) const override {
    // Cells do not lie along a stack axis, so a spacer or divider in a grid behaves as it does
    // outside a stack. The children are all resolved here, however many there are.
    n.env.stackAxis.reset();
    for (std::size_t i = 0; i < children_.size(); ++i)
      r.append(n.children, children_[i], n, std::to_string(i));
  }
  // Cross-axis sizes of the tracks for a cross proposal.
  std::vector<double> trackSizes(std::optional<double> crossP) const {
    std::vector<double> sizes(tracks_.size());
    double fixed = 0;
    int flexible = 0;
    for (std::size_t i = 0; i < tracks_.size(); ++i) {
      // A track's spacing is the gap after it, so that of the last track does not count.
      if (i + 1 < tracks_.size()) fixed += tracks_[i].spacing;
      if (tracks_[i].kind == GridItem::Kind::fixed)
        fixed += tracks_[i].size;
      else
        ++flexible;
    }
    // Example: an offer of 320 with one fixed track of 100 and two flexible ones, spacing 10.
    // Fixed parts take 100 + 10 + 10 = 120, and 200 are left, 100 for each flexible track. A
    // missing or infinite offer leaves 0, and flexible tracks go to their minimum.
    const double avail = crossP && std::isfinite(*crossP) ? std::max(0.0, *crossP - fixed) : 0;
    for (std::size_t i = 0; i < tracks_.size(); ++i) {
      const GridItem& t = tracks_[i];
      // Tracks are clamped one at a time, and what a clamp adds or frees is not shared out again.
      // With a minimum of 120 in the example above, both flexible tracks get 120 and the grid
      // exceeds the offer by 40. The inner max keeps the bounds in order, which std::clamp
      // requires.
      sizes[i] = t.kind == GridItem::Kind::fixed
                     ? t.size
                     : std::clamp(flexible ? avail / flexible : 0.0, t.minimum,
                                  std::max(t.minimum, t.maximum));
    }
    return sizes;
  }
  // The outcome of measuring once: tracks holds the sizes across, lines the length of each row or
  // column of items, and sizes the answer of each child. sizeThatFits and place both work from it,
  // so they agree for the same cross size.
  struct Plan {
    std::vector<double> tracks, lines;
    std::vector<base::Size> sizes;
  };
  Plan plan(Node& n, std::optional<double> crossP) const {
    Plan p;
    p.tracks = trackSizes(crossP);
    const std::size_t nt = std::max<std::size_t>(1, tracks_.size());
    const std::size_t count = n.children.size();
    // Division rounded up: 7 children on 3 tracks give 9 / 3 = 3 lines, the last one holding a
    // single child.
    p.lines.assign((count + nt - 1) / nt, 0);
    p.sizes.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      const double track = p.tracks.empty() ? 0 : p.tracks[i % nt];
      // A child is offered the size of its track across and nothing along the flow, so it picks
      // its ideal length there.
      const base::Size s = measure(
          n.children[i], vertical_ ? Proposal{track, std::nullopt} : Proposal{std::nullopt, track});
      p.sizes[i] = s;
      // Items fill a line before the next begins, so i / nt is the line and i % nt the track. A
      // line is as long as its longest item.
      p.lines[i / nt] = std::max(p.lines[i / nt], vertical_ ? s.height : s.width);
    }
    return p;
  }
  base::Size sizeThatFits(Node& n, Proposal prop) const override {
    const Plan p = plan(n, vertical_ ? prop.width : prop.height);
    double cross = 0, main = 0;
    for (std::size_t i = 0; i < p.tracks.size(); ++i)
      cross += p.tracks[i] + (i + 1 < p.tracks.size() ? tracks_[i].spacing : 0);
    // Lines are parted by the grid's spacing_, while the gaps between tracks come from the tracks
    // themselves.
    for (std::size_t i = 0; i < p.lines.size(); ++i) main += p.lines[i] + (i ? spacing_ : 0);
    return vertical_ ? base::Size{cross, main} : base::Size{main, cross};
  }
  void place(Node& n, base::Rect r) const override {
    n.frame = r;
    // Planned again because the final rect may be wider or narrower across than the proposal was.
    const Plan p = plan(n, vertical_ ? r.width() : r.height());
    const std::size_t nt = std::max<std::size_t>(1, tracks_.size());
    std::vector<double> trackStart(p.tracks.size()), lineStart(p.lines.size());
    double at = 0;
    // Running sums turn sizes into starting points: tracks of 100 and 50 with a spacing of 10
    // start at 0 and 110.
    for (std::size_t i = 0; i < p.tracks.size(); ++i)
      trackStart[i] = at, at += p.tracks[i] + tracks_[i].spacing;
    at = 0;
    for (std::size_t i = 0; i < p.lines.size(); ++i) lineStart[i] = at, at += p.lines[i] + spacing_;
    for (std::size_t i = 0; i < n.children.size(); ++i) {
      const std::size_t t = i % nt, l = i / nt;
      const double track = p.tracks.empty() ? 0 : p.tracks[t];
      base::Rect cell =
          vertical_
              ? base::Rect(r.minX() + trackStart[t], r.minY() + lineStart[l], track, p.lines[l])
              : base::Rect(r.minX() + lineStart[l], r.minY() + trackStart[t], p.lines[l], track);
      // The child keeps its measured size and is centred in a cell as wide as its track and as
      // long as its line, so a short item sits in the middle of a taller row.
      placeChild(n.children[i], aligned(p.sizes[i], cell, Alignment::center()));
    }
  }
  bool describe(const Node&, std::string& line) const override {
    line += " tracks=" + std::to_string(tracks_.size()) + " spacing=" + formatNumber(spacing_);
    return true;
  }

 private:
  bool vertical_;
  std::vector<GridItem> tracks_;
  double spacing_;
  std::vector<View> children_;
};

class ScrollElement final : public Modifier {
 public:
  ScrollElement(View c, Axis a) : Modifier(std::move(c)), a_(a) {}
  std::string kind() const override { return "ScrollView"; }
  // Takes away the offer along the scrolling axis, so the content answers with its ideal length
  // there and is not squeezed into the visible part.
  Proposal inner(Proposal p) const {
    if (a_ == Axis::horizontal)
      p.width.reset();
    else
      p.height.reset();
    return p;
  }
  base::Size sizeThatFits(Node& n, Proposal p) const override {
    const base::Size c = measure(n.children[0], inner(p));
    // A finite offer is accepted whatever the length of the content, so long content does not push
    // neighbours away. Without one, the view is as large as its content.
    return {p.width && std::isfinite(*p.width) ? *p.width : c.width,
            p.height && std::isfinite(*p.height) ? *p.height : c.height};
  }
  void place(Node& n, base::Rect r) const override {
    n.frame = r;
    const base::Size c = measure(n.children[0], inner({r.width(), r.height()}));
    // Along the axis the content keeps its full length and may reach far past the frame; across it
    // is as wide or high as the frame. render clips what lies outside.
    placeChild(n.children[0], {r.minX(), r.minY(), a_ == Axis::horizontal ? c.width : r.width(),
                               a_ == Axis::vertical ? c.height : r.height()});
  }
  void render(const Node& n, RenderContext& rc) const override {
    const base::Rect f = rc.frameOf(n);
    cairo_save(rc.cr);
    cairo_rectangle(rc.cr, f.minX(), f.minY(), f.width(), f.height());
    cairo_clip(rc.cr);
    rc.renderChildren(n);
    cairo_restore(rc.cr);
  }
  bool describe(const Node&, std::string& line) const override {
    line += a_ == Axis::horizontal ? " horizontal" : " vertical";
    return true;
  }

 private:
  Axis a_;
};

class ConditionalElement final : public Element {
 public:
  ConditionalElement(bool c, View t, View e) : c_(c), t_(std::move(t)), e_(std::move(e)) {}
  std::string kind() const override { return "If"; }
  void expand(Node& n, Resolver& r) const override {
    // The two branches have different components and so different ids. A switch gives the new
    // branch slots of its own, and neither branch takes over state from the other.
    n.children.push_back(r.child(c_ ? t_ : e_, n, c_ ? "then" : "else"));
  }
  // A condition whose chosen branch is empty counts as empty itself. append then leaves it out,
  // and no double gap appears in a stack.
  bool isEmpty() const override { return (c_ ? t_ : e_).isEmpty(); }

 private:
  bool c_;
  View t_, e_;
};

class ButtonElement final : public Element {
 public:
  ButtonElement(std::function<void()> action, View label)
      : action_(std::move(action)), label_(std::move(label)) {}
  std::string kind() const override { return "Button"; }
  bool isButton() const override { return true; }
  const std::function<void()>* tapAction() const override { return &action_; }
  void expand(Node& n, Resolver& r) const override {
    // The press is matched by node id, so it survives a new resolve as long as the id stays the
    // same. A disabled button does not show as pressed.
    const bool pressed = r.graph().pressed == n.id && !n.env.disabled;
    const ButtonStyle style = n.env.buttonStyle ? n.env.buttonStyle : PlainButtonStyle();
    // The style runs at each resolve and may return a different view for the pressed state, so a
    // press shows after the next resolve and not by itself.
    n.children.push_back(r.child(style(label_, pressed), n, "label"));
  }
  bool describe(const Node& n, std::string& line) const override {
    if (n.env.disabled) line += " disabled";
    return true;
  }

 private:
  std::function<void()> action_;
  View label_;
};

// Its content depends on where it lands, so it is built after layout
// (resolveGeometryReaders) with the animation in force where the reader stands.
class GeometryReaderElement final : public Element {
 public:
  explicit GeometryReaderElement(std::function<View(GeometryProxy)> content)
      : content_(std::move(content)) {}
  std::string kind() const override { return "GeometryReader"; }
  bool isGeometryReader() const override { return true; }
  // There is no frame yet to build from. The flag tells resolveGeometryReaders that there is work
  // to do; without it that pass returns at once.
  void expand(Node&, Resolver& r) const override { r.hasGeometryReaders = true; }
  base::Size sizeThatFits(Node&, Proposal p) const override {
    return {p.width.value_or(10), p.height.value_or(10)};
  }
  bool describe(const Node&, std::string&) const override { return true; }
  void build(Node& n, Resolver& r) const {
    const GeometryProxy proxy{{n.frame.width(), n.frame.height()}, n.frame};
    const Resolver::Override saved = r.override;
    // The overrides in force while the tree was resolved have been undone by now. The reader's
    // node kept its animation, and it is set again here for the content alone.
    r.override = {true, n.animation};
    if (content_) r.append(n.children, content_(proxy), n, "content");
    r.override = saved;
    // The pass that placed the tree has already gone by this node, so the new children have to be
    // measured and placed here, from the top leading corner.
    for (Node& c : n.children)
      placeChild(c, aligned(measure(c, {n.frame.width(), n.frame.height()}), n.frame,
                            Alignment::topLeading()));
  }

 private:
  std::function<View(GeometryProxy)> content_;
};

class StatefulElement final : public Element {
 public:
  explicit StatefulElement(std::function<View(Graph&, const std::string&)> body)
      : body_(std::move(body)) {}
  std::string kind() const override { return "State"; }
  void expand(Node& n, Resolver& r) const override {
    // The body receives the graph and this node's id, the same pair that stateSlot takes to find a
    // state box. State is thus tied to the id and not to this element, which is made anew with
    // each view.
    n.children.push_back(r.child(body_(r.graph(), n.id), n, "body"));
  }

 private:
  std::function<View(Graph&, const std::string&)> body_;
};

class RepresentableElement final : public Element {
 public:
  RepresentableElement(std::function<std::shared_ptr<NativeView>()> make,
                       std::function<void(NativeView&)> update)
      : make_(std::move(make)), update_(std::move(update)) {}
  std::string kind() const override { return "Representable"; }
  base::Size sizeThatFits(Node&, Proposal p) const override {
    auto finite = [](std::optional<double> v) { return v && std::isfinite(*v) ? *v : 0.0; };
    // A native view has no ideal size of its own here: an axis with a missing or infinite offer
    // gets 0, so such a view usually needs a frame.
    return {finite(p.width), finite(p.height)};
  }
  const std::function<std::shared_ptr<NativeView>()>* makeNative() const override { return &make_; }
  const std::function<void(NativeView&)>* updateNative() const override {
    // Unlike the maker, a missing update function is reported as null.
    return update_ ? &update_ : nullptr;
  }

 private:
  std::function<std::shared_ptr<NativeView>()> make_;
  std::function<void(NativeView&)> update_;
};

template <class E, class... A>
View make(A&&... args) {
  // Elements are held as shared const objects, so copying a view is cheap and one element may
  // stand at several places in a tree. What differs per place or over time belongs in Node or
  // Slot, not in the element.
  return View(std::make_shared<const E>(std::forward<A>(args)...));
}

}  // namespace

// --- Resolver ---

Node Resolver::make(const View& view, const Node* parent, const std::string& id) {
  Node n;
  n.element = view.elementPtr();
  n.id = id;
  // Each node has its own copy, so what an element changes in expand reaches its subtree and not
  // its siblings.
  if (parent) n.env = parent->env;
  visited.insert(id);
  Slot& slot = graph_.slots[id];
  slot.visited = true;
  // Read before layout has marked the slot, this says whether the node is new on screen.
  // AppearElement depends on it in expand, so it must be set before that call.
  n.inserted = !slot.laidOut;
  // The set flag tells "no animation here" from "no override": an override with an empty animation
  // keeps the pending one away.
  n.animation = override.set ? override.animation : graph_.pendingAnimation;
  n.element->expand(n, *this);
  // Comes after expand, because expand may change the environment from which params are taken.
  n.params = n.element->params(n);
  return n;
}

Node Resolver::resolveRoot(const View& root) {
  // Node ids are paths that start at "r": the second child of a stack at the root is r/1.
  return make(root, nullptr, "r");
}

Node Resolver::remake(const Node& old, const Node& parent) {
  // Resolves the same element again under its old id but with the parent's environment as it is
  // now. Because the ids match, the node and those below it find their slots, and state and
  // animations go on.
  return make(View(old.element), &parent, old.id);
}

namespace {
// An explicit id replaces the place-based part of the identity.
std::string componentFor(const View& view, std::string component) {
  // Looks at the outermost element alone. If padding is applied after an explicit id, the padding
  // keeps its component by place, and the id takes effect one level down, where Modifier::expand
  // resolves the content.
  if (const auto* id = dynamic_cast<const IdElement*>(&view.element()))
    return "#" + id->key().description();
  return component;
}
}  // namespace

void Resolver::append(std::vector<Node>& out, const View& view, const Node& parent,
                      std::string component) {
  // An empty view leaves no node, but the caller still counts its index, so views after it keep
  // their ids when it comes and goes.
  if (view.isEmpty()) return;
  if (const auto* items = view.element().groupItems()) {
    const std::string base = parent.id + "/" + componentFor(view, component);
    for (std::size_t i = 0; i < items->size(); ++i) {
      Node pseudo;
      pseudo.id = base;
      pseudo.env = parent.env;
      append(out, (*items)[i], pseudo, std::to_string(i));
    }
    return;
  }
  out.push_back(make(view, &parent, parent.id + "/" + componentFor(view, component)));
}

// Unlike append this yields one node for each call, even for an empty view or a group. Elements
// that use children[0] or a fixed index depend on that.
Node Resolver::child(const View& view, const Node& parent, std::string component) {
  return make(view, &parent, parent.id + "/" + componentFor(view, component));
}

// --- Rendering ---

base::Rect RenderContext::frameOf(const Node& n) const {
  auto it = graph.slots.find(n.id);
  // Before its first layout a slot has no frame to animate from, so the node's own frame is used.
  // Afterwards the slot gives the frame for this moment.
  if (it == graph.slots.end() || !it->second.laidOut) return n.frame;
  return it->second.frame.value(now);
}

Params RenderContext::paramsOf(const Node& n) const {
  // An entry in ghostParams takes precedence over the slot, so a subtree can be drawn with values
  // that differ from the ones the graph holds.
  if (!ghostParams.empty())
    if (auto g = ghostParams.find(n.id); g != ghostParams.end()) return g->second;
  auto it = graph.slots.find(n.id);
  if (it == graph.slots.end() || !it->second.laidOut) return n.params;
  return it->second.params.value(now);
}

void RenderContext::renderChildren(const Node& n) {
  // List order is drawing order: later children cover earlier ones.
  for (const Node& c : n.children) renderNode(c, *this);
}

namespace {
bool appendSubtreeKey(const RenderContext& rc, const Node& n, base::Point origin,
                      std::string& key) {
  // The address of the type's name stands for the type. It is short and stays the same while the
  // process runs, but it means nothing in another run, so these keys must not be stored.
  const char* type = typeid(*n.element).name();
  key.append(reinterpret_cast<const char*>(&type), sizeof type);
  if (n.element->isHidden()) return true;  // draws nothing
  const base::Rect f = rc.frameOf(n);
  // Positions are taken relative to the origin, so moving the whole subtree leaves the key
  // unchanged. A frame at (110, 60) with the origin at (100, 50) goes in as (10, 10).
  for (double v : {f.minX() - origin.x, f.minY() - origin.y, f.width(), f.height()})
    appendKey(key, v);
  // The current values go in, so during an animation the key changes from frame to frame, and a
  // picture of another moment is not used for this one.
  const Params p = rc.paramsOf(n);
  for (int i = 0; i < p.count; ++i) appendKey(key, p.v[i]);
  // One element that cannot describe its drawing makes the key useless for the whole subtree. The
  // failure goes up through the recursion and leaves the key half filled.
  if (!n.element->appendDrawKey(n, key)) return false;
  key += static_cast<char>(n.children.size());
  for (const Node& c : n.children)
    if (!appendSubtreeKey(rc, c, origin, key)) return false;
  return true;
}
}  // namespace

bool RenderContext::drawKey(const Node& n, std::string& key) const {
  // The node itself stays out of the key, apart from lending its origin: the key is about what is
  // drawn below it. A shadow's own colour and radius are therefore passed to drawShadow
  // separately.
  const base::Point origin = frameOf(n).origin;
  for (const Node& c : n.children)
    if (!appendSubtreeKey(*this, c, origin, key)) return false;
  return true;
}

namespace {
base::Rect unionOfFrames(const RenderContext& rc, const Node& n) {
  base::Rect r = rc.frameOf(n);
  // Children can lie outside their parent, as overlays and overflowing frames do, so the frames of
  // the whole subtree are joined.
  for (const Node& c : n.children) r = r.unionWith(unionOfFrames(rc, c));
  return r;
}
}  // namespace

base::Rect RenderContext::subtreeBounds(const Node& n, double slack) const {
  const base::Rect r = unionOfFrames(*this, n);
  // Room for offsets and scales applied inside.
  const double grow = std::max(r.width(), r.height()) * slack + 2;
  return r.insetBy(-grow, -grow);
}

void resolveGeometryReaders(Node& node, Resolver& resolver) {
  if (!resolver.hasGeometryReaders) return;
  // The test for children keeps a reader that already has content from being built a second time
  // when the pass runs over the same tree again.
  if (const auto* reader = dynamic_cast<const GeometryReaderElement*>(node.element.get());
      reader && node.children.empty())
    reader->build(node, resolver);
  // Comes after build and so also visits the children just made. A reader inside a reader is
  // resolved in the same pass, the outer one first, since the inner frame depends on it.
  for (Node& c : node.children) resolveGeometryReaders(c, resolver);
}

void renderNode(const Node& node, RenderContext& rc) {
  // Checked here for all elements, so a hidden node is skipped before its own render is reached.
  if (node.element->isHidden()) return;
  node.element->render(node, rc);
}

// --- View values and modifiers ---

View::View() : element_(std::make_shared<const EmptyElement>()) {}
// The pointer must not be null: isEmpty and the resolver use the element without testing it.
View::View(std::shared_ptr<const Element> e) : element_(std::move(e)) {}
bool View::isEmpty() const {
  return element_->isEmpty();
}

View View::frame(std::optional<double> w, std::optional<double> h, Alignment a) const {
  // Modifiers build a new element around a copy of this view. Nothing is changed in place, so a
  // view can be kept and used as the start of several others.
  return make<FrameElement>(*this, w, h, a);
}
View View::frame(FrameSpec spec) const {
  return make<FlexFrameElement>(*this, spec);
}
View View::padding(EdgeInsets e) const {
  return make<PaddingElement>(*this, e);
}
View View::fixedSize(bool h, bool v) const {
  return make<FixedSizeElement>(*this, h, v);
}
View View::layoutPriority(double p) const {
  return make<PriorityElement>(*this, p);
}
View View::overlay(View content, Alignment a) const {
  return make<OverlayElement>(*this, std::move(content), a, false);
}
View View::background(View content, Alignment a) const {
  // The flag is the one difference from overlay: the element then puts the content first, and it
  // is drawn under this view.
  return make<OverlayElement>(*this, std::move(content), a, true);
}
View View::opacity(double v) const {
  return make<OpacityElement>(*this, v);
}
View View::offset(double x, double y) const {
  return make<OffsetElement>(*this, x, y);
}
View View::scaleEffect(double s, UnitPoint a) const {
  return make<ScaleElement>(*this, s, s, a);
}
View View::scaleEffect(double x, double y, UnitPoint a) const {
  return make<ScaleElement>(*this, x, y, a);
}
View View::rotationEffect(double r, UnitPoint a) const {
  return make<RotationElement>(*this, r, a);
}
View View::blur(double r) const {
  return make<BlurElement>(*this, r);
}
View View::shadow(Color c, double radius, double x, double y) const {
  return make<ShadowElement>(*this, DropShadow{c, radius, {x, y}});
}
View View::clipShape(Shape s) const {
  return make<ClipElement>(*this, s);
}
View View::contentShape(Shape s) const {
  return make<ContentShapeElement>(*this, s);
}
View View::hidden() const {
  return make<HiddenElement>(*this);
}
View View::allowsHitTesting(bool allows) const {
  return make<HitTestingElement>(*this, allows);
}
View View::font(Font f) const {
  // The value is captured by copy, because the closure runs later, at each resolve, when the
  // argument is long gone.
  return make<EnvElement>(*this, [f](Environment& e) { e.font = f; });
}
View View::foregroundStyle(Paint p) const {
  return make<EnvElement>(*this, [p](Environment& e) { e.foreground = p; });
}
View View::lineLimit(int n) const {
  return make<EnvElement>(*this, [n](Environment& e) { e.lineLimit = n; });
}
View View::truncationMode(Truncation t) const {
  return make<EnvElement>(*this, [t](Environment& e) { e.truncation = t; });
}
View View::multilineTextAlignment(TextAlignment a) const {
  return make<EnvElement>(*this, [a](Environment& e) { e.textAlignment = a; });
}
View View::monospacedDigit() const {
  return make<EnvElement>(*this, [](Environment& e) { e.font.monospacedDigits = true; });
}
View View::disabled(bool d) const {
  // Combined with or, so disabled(false) further in cannot switch a control back on when something
  // around it is disabled.
  return make<EnvElement>(*this, [d](Environment& e) { e.disabled = e.disabled || d; });
}
View View::buttonStyle(ButtonStyle s) const {
  return make<EnvElement>(*this, [s](Environment& e) { e.buttonStyle = s; });
}
View View::id(Key k) const {
  return make<IdElement>(*this, std::move(k));
}
View View::animation(std::optional<Animation> a, Key v) const {
  return make<AnimationElement>(*this, a, std::move(v));
}
View View::transition(Transition t) const {
  return make<TransitionElement>(*this, t);
}
View View::matchedGeometryEffect(std::string id, const Namespace& ns) const {
  // Namespace and id are joined into one string, so equal ids in differently named namespaces do
  // not match.
  return make<MatchedElement>(*this, ns.name + "/" + id);
}
View View::keyframeAnimator(double initial, Key trigger, KeyframeTrack track,
                            std::function<Effects(double)> apply) const {
  return make<KeyframeElement>(*this, initial, std::move(trigger), std::move(track),
                               std::move(apply));
}
View View::onTapGesture(std::function<void()> f) const {
  return make<TapElement>(*this, std::move(f));
}
View View::onRightClick(std::function<void()> f) const {
  return make<RightClickElement>(*this, std::move(f));
}
View View::onHover(std::function<void(bool)> f) const {
  return make<HoverElement>(*this, std::move(f));
}
View View::onDrag(std::function<DragItem()> f) const {
  return make<DragElement>(*this, std::move(f));
}
View View::onDrop(std::vector<std::string> types, DropDelegate d) const {
  return make<DropElement>(*this, std::move(types), std::move(d));
}
View View::help(std::string t) const {
  return make<HelpElement>(*this, std::move(t));
}
View View::accessibilityLabel(std::string l) const {
  return make<AccessibilityElement>(*this, std::move(l), "");
}
View View::accessibilityIdentifier(std::string i) const {
  return make<AccessibilityElement>(*this, "", std::move(i));
}
View View::onAppear(std::function<void()> f) const {
  return make<AppearElement>(*this, std::move(f));
}
View View::onDisappear(std::function<void()> f) const {
  return make<DisappearElement>(*this, std::move(f));
}
View View::onChange(Key v, std::function<void()> f, bool initial) const {
  return make<ChangeElement>(*this, std::move(v), std::move(f), initial);
}
View View::task(Key id, std::function<base::Task<void>()> t) const {
  return make<TaskElement>(*this, std::move(id), std::move(t));
}
View View::onGeometryChange(std::function<void(base::Rect)> f) const {
  return make<GeometryElement>(*this, std::move(f));
}

// --- Builders ---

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
  // A colour is a filled rectangle under another name in dumps, and so takes up whatever room it
  // is offered.
  return make<ShapeElement>(Shape::rectangle(), ShapeElement::Mode::fill, Paint(c), 0, "Color");
}
View Fill(Paint p) {
  return make<ShapeElement>(Shape::rectangle(), ShapeElement::Mode::fill, std::move(p), 0, "Color");
}

ImageView ImageView::resizable() const {
  // Works on a copy, so an ImageView can be kept and refined in several ways.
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
ImageView::operator View() const {
  // The element is made at the conversion, when the settings are complete; the methods before it
  // change plain members.
  return make<ImageElement>(bitmap_, resizable_, mode_, interpolation_);
}
View SymbolImage(std::string name) {
  return make<SymbolElement>(std::move(name));
}

View ShapeView::fill(Paint p) const {
  return make<ShapeElement>(shape_, ShapeElement::Mode::fill, std::move(p), 0);
}
View ShapeView::stroke(Paint p, double w) const {
  return make<ShapeElement>(shape_, ShapeElement::Mode::stroke, std::move(p), w);
}
View ShapeView::strokeBorder(Paint p, double w) const {
  return make<ShapeElement>(shape_, ShapeElement::Mode::strokeBorder, std::move(p), w);
}
ShapeView::operator View() const {
  // Without a paint of its own the shape takes the foreground style of the environment, and black
  // if there is none.
  return make<ShapeElement>(shape_, ShapeElement::Mode::foreground, std::nullopt, 0);
}

View HStack(StackSpec spec, std::vector<View> children) {
  return make<StackElement>(StackElement::Kind::h, spec, std::move(children));
}
View HStack(std::vector<View> children) {
  return HStack(StackSpec{}, std::move(children));
}
View VStack(StackSpec spec, std::vector<View> children) {
  return make<StackElement>(StackElement::Kind::v, spec, std::move(children));
}
View VStack(std::vector<View> children) {
  return VStack(StackSpec{}, std::move(children));
}
View ZStack(Alignment a, std::vector<View> children) {
  // Children of a ZStack lie over one another, so the spacing is set to 0 and is not used.
  return make<StackElement>(StackElement::Kind::z, StackSpec{0, a}, std::move(children));
}
View ZStack(std::vector<View> children) {
  return ZStack(Alignment::center(), std::move(children));
}
View LazyVGrid(std::vector<GridItem> columns, double spacing, std::vector<View> children) {
  return make<GridElement>(true, std::move(columns), spacing, std::move(children));
}
View LazyHGrid(std::vector<GridItem> rows, double spacing, std::vector<View> children) {
  return make<GridElement>(false, std::move(rows), spacing, std::move(children));
}
View ScrollView(Axis axis, View content) {
  return make<ScrollElement>(std::move(content), axis);
}
View Group(std::vector<View> children) {
  return make<GroupElement>(std::move(children));
}
View If(bool c, View t, View e) {
  return make<ConditionalElement>(c, std::move(t), std::move(e));
}
View Button(std::function<void()> action, View label) {
  return make<ButtonElement>(std::move(action), std::move(label));
}
View GeometryReader(std::function<View(GeometryProxy)> content) {
  return make<GeometryReaderElement>(std::move(content));
}
View Representable(std::function<std::shared_ptr<NativeView>()> m,
                   std::function<void(NativeView&)> u) {
  return make<RepresentableElement>(std::move(m), std::move(u));
}

ButtonStyle PlainButtonStyle() {
  // A style is a function from label and press state to a view. This one returns the label as it
  // is, or at an opacity of 0.75 while pressed.
  return [](View label, bool pressed) { return pressed ? label.opacity(0.75) : label; };
}

namespace detail {

std::shared_ptr<void> stateSlot(Graph& graph, const std::string& id,
                                const std::function<std::shared_ptr<void>()>& makeBox,
                                std::function<void()>& invalidate) {
  Slot& slot = graph.slots[id];
  // The box is made on first use and stays in the slot, so later resolves of the same id get the
  // same state back. Its type is erased to void, so the caller has to ask for an id with the same
  // type each time.
  if (!slot.state) slot.state = makeBox();
  // The closure may outlive the graph, and it may itself end up in something the graph owns. A
  // weak pointer covers both: the call then does nothing, and no ownership cycle arises.
  std::weak_ptr<Graph> weak = graph.weak_from_this();
  invalidate = [weak, id] {
    // Marks just this scope dirty. The animation is read when the change happens, so it is the one
    // in force around that change and not the one present when the closure was made.
    if (auto g = weak.lock()) g->invalidateScope(id, currentAnimation());
  };
  return slot.state;
}

View makeStateful(std::function<View(Graph&, const std::string&)> body) {
  return make<StatefulElement>(std::move(body));
}

// Hooks the hosting view uses to recognise a few elements.
const std::function<void(base::Rect)>* geometryAction(const Element& e) {
  // Tests this very element and not what it wraps, so the caller has to ask at each node. The
  // pointer belongs to the element.
  if (const auto* g = dynamic_cast<const GeometryElement*>(&e)) return &g->action();
  return nullptr;
}
const std::string* matchedKey(const Element& e) {
  if (const auto* m = dynamic_cast<const MatchedElement*>(&e)) return &m->key();
  return nullptr;
}

}  // namespace detail

}  // namespace ui
