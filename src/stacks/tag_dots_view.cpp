/*
 * Draws the row of colour dots, finds the dot under the pointer and turns a click into a tag
 * change. The set of applied colours is filled once in the constructor, while the hovered colour
 * follows the mouse events; together they decide each dot's mark and size. From that state
 * dotParts builds one flat list of dots and marks, which both draw and ink walk, so the picture
 * and the reported ink agree on order, position and colour.
 */
#include "stacks/tag_dots_view.h"

#include <cairo.h>

#include <cmath>

#include "files/file_tags.h"
#include "ui/bitmap.h"
#include "ui/color.h"
#include "ui/text.h"

namespace strandle {

namespace {

constexpr double kMarkSize = 8;

// The fill of a colour's dot; none for gray, which is a ring.
std::optional<ui::Color> dotFill(std::int64_t color) {
  switch (color) {
    case 6:
      return ui::Color::red();
    case 7:
      return ui::Color::orange();
    case 5:
      return ui::Color::yellow();
    case 2:
      return ui::Color::green();
    case 4:
      return ui::Color::blue();
    case 3:
      return ui::Color::rgb(0.686, 0.322, 0.871);  // the system's purple
    default:
      return std::nullopt;
  }
}

void setSource(cairo_t* cr, const ui::Color& c) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// Adds a unit circle under a matrix scaled to half the rectangle's sides. The matrix is restored
// before the caller strokes, so the line width is not scaled along with the circle. The new
// sub-path keeps cairo from joining the arc to an earlier point.
void addOval(cairo_t* cr, const base::Rect& r) {
  cairo_save(cr);
  cairo_translate(cr, r.minX() + r.width() / 2, r.minY() + r.height() / 2);
  cairo_scale(cr, r.width() / 2, r.height() / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
}

ui::Font markFont() {
  return ui::Font::system(kMarkSize, ui::FontWeight::bold);
}

// One thing the row draws, in drawing order: a dot, or the mark on it.
struct DotPart {
  enum class Kind { oval, ring, mark };
  Kind kind;
  base::Rect rect;  // the view's space, y up
  ui::Color color;
  std::int64_t tagColor;   // the dot's colour number
  std::string symbolName;  // a mark's
  char32_t symbol = 0;
};

// Every dot in row order, each followed by its mark when it shows one; the
// gray ring and its mark in the secondary label colour of `appearance`.
std::vector<DotPart> dotParts(const TagDotsView& view, double height,
                              platform::Appearance appearance) {
  const ui::Color secondary =
      ui::DynamicColor::secondaryLabel().resolve(ui::colorScheme(appearance));
  std::vector<DotPart> parts;
  for (int i = 0; i < 7; ++i) {
    const std::int64_t color = FileTags::colorOrder[i];
    const base::Rect dot = view.drawnRect(i, height);
    const std::optional<ui::Color> fill = dotFill(color);
    // With no fill the part becomes a ring, and the secondary colour stands in for the missing
    // one.
    parts.push_back({fill ? DotPart::Kind::oval : DotPart::Kind::ring,
                     dot,
                     fill.value_or(secondary),
                     color,
                     {}});
    const std::string name = view.mark(color);
    if (name.empty()) continue;
    const auto symbol = ui::symbolCodepoint(name);
    if (!symbol) continue;  // a symbol that cannot be made is not drawn
    const base::Size own = ui::measureSymbol(*symbol, markFont());
    // Centred on the dot's rectangle, so the mark stays put when hovering grows the dot evenly. It
    // is white on a filled dot; a ring has no fill behind the mark, so the mark takes the ring's
    // colour.
    parts.push_back({DotPart::Kind::mark,
                     {dot.minX() + (dot.width() - own.width) / 2,
                      dot.minY() + (dot.height() - own.height) / 2, own.width, own.height},
                     fill ? ui::Color::white() : secondary,
                     color,
                     name,
                     *symbol});
  }
  return parts;
}

}  // namespace

// The loop must read path_, because the parameter has been moved from. Several tags of one colour
// become a single entry in the set.
TagDotsView::TagDotsView(std::string path) : path_(std::move(path)) {
  for (const FileTags::Tag& tag : FileTags::tags(path_)) applied_.insert(tag.color);
}

// Dots start 24 points apart and are 16 wide, leaving gaps of 8. At the default height of 28,
// position 6 spans 158 to 174 across and 6 to 22 up.
base::Rect TagDotsView::dotRect(int position, double height) {
  return {14 + 24.0 * position, (height - 16) * 0.5, 16, 16};
}

// Neighbouring hit squares meet without a gap: position 0 covers 10 to 34 across and position 1
// covers 34 to 58. Both edges count, so a point at exactly 34 goes to the lower position, which is
// tested first.
std::optional<std::int64_t> TagDotsView::colorAt(base::Point point, double height) {
  for (int i = 0; i < 7; ++i) {
    const base::Rect dot = dotRect(i, height);
    const base::Rect hit = dot.insetBy(-4, -4);
    if (point.x >= hit.minX() && point.x <= hit.maxX() && point.y >= hit.minY() &&
        point.y <= hit.maxY())
      return FileTags::colorOrder[i];
  }
  return std::nullopt;
}

// Under the pointer the mark previews the click: a cross on an applied colour, a plus on one not
// applied.
std::string TagDotsView::mark(std::int64_t color) const {
  const bool isHovered = hovered_ == color;
  if (applied_.count(color)) return isHovered ? "xmark" : "checkmark";
  return isHovered ? "plus" : "";
}

base::Rect TagDotsView::drawnRect(int position, double height) const {
  const base::Rect dot = dotRect(position, height);
  // An empty hovered_ differs from every colour, so with no hover each dot keeps its plain size.
  if (hovered_ != FileTags::colorOrder[position]) return dot;
  return dot.insetBy(-1.5, -1.5);
}

platform::ImageRef TagDotsView::draw(const platform::MenuItemDrawing& drawing) const {
  const base::Size size = drawing.size;
  const double scale = drawing.scale;
  // Rounded up so that a fractional last pixel still gets a whole row or column.
  ui::Bitmap bitmap = ui::Bitmap::create(static_cast<int>(std::ceil(size.width * scale)),
                                         static_cast<int>(std::ceil(size.height * scale)), scale);
  if (!bitmap) return nullptr;
  cairo_t* cr = cairo_create(bitmap.surface());
  cairo_scale(cr, scale, scale);
  const std::vector<DotPart> parts = dotParts(*this, size.height, drawing.appearance);
  // The limit counts dots and marks alike, in ink's order: a value of 3 draws the first three
  // entries ink returns.
  for (std::size_t i = 0; i < parts.size() && i < drawing.inkDrawn; ++i) {
    const DotPart& part = parts[i];
    // The view's space has y up; the picture's rows run down.
    const base::Rect r{part.rect.minX(), size.height - part.rect.maxY(), part.rect.width(),
                       part.rect.height()};
    switch (part.kind) {
      case DotPart::Kind::oval:
        addOval(cr, r);
        setSource(cr, part.color);
        cairo_fill(cr);
        break;
      case DotPart::Kind::ring:
        // A stroke lies half on each side of its path. Insetting by 0.75, half the line width,
        // keeps the ring's outer edge on the dot's rectangle: a 16-point dot gets a 14.5-point
        // path.
        addOval(cr, r.insetBy(0.75, 0.75));
        cairo_set_line_width(cr, 1.5);
        setSource(cr, part.color);
        cairo_stroke(cr);
        break;
      case DotPart::Kind::mark:
        ui::drawSymbol(cr, part.symbol, markFont(), part.color, r);
        break;
    }
  }
  cairo_destroy(cr);
  // Completes cairo's pending drawing before the image is made from the surface.
  cairo_surface_flush(bitmap.surface());
  cairo_surface_mark_dirty(bitmap.surface());
  return bitmap.toImage();
}

std::vector<platform::MenuItemInk> TagDotsView::ink(base::Size size,
                                                    platform::Appearance appearance) const {
  std::vector<platform::MenuItemInk> out;
  for (const DotPart& part : dotParts(*this, size.height, appearance)) {
    const bool isMark = part.kind == DotPart::Kind::mark;
    out.push_back({isMark ? "Symbol" : "Shape",
                   isMark ? part.symbolName : FileTags::labelName(part.tagColor), part.rect,
                   part.color.r, part.color.g, part.color.b, part.color.a});
  }
  return out;
}

void TagDotsView::mouseMoved(base::Point point) {
  // Moving off the dots yields none, which clears the hover as leaving the view does.
  hovered_ = colorAt(point);
}

void TagDotsView::mouseExited() {
  hovered_.reset();
}

bool TagDotsView::mouseUp(base::Point point) {
  const auto color = colorAt(point);
  if (!color) return false;  // off the dots: the menu stays open
  // applied_ is left as it was, since the click ends this row's menu and the next row reads the
  // tags afresh.
  FileTags::toggleColor(*color, path_);
  return true;
}

}  // namespace strandle
