#include "stacks/tag_dots_view.h"

#include "files/file_tags.h"

namespace strandle {

TagDotsView::TagDotsView(std::string path) : path_(std::move(path)) {
  for (const FileTags::Tag& tag : FileTags::tags(path_)) applied_.insert(tag.color);
}

base::Rect TagDotsView::dotRect(int position, double height) {
  return {14 + 24.0 * position, (height - 16) * 0.5, 16, 16};
}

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

std::string TagDotsView::mark(std::int64_t color) const {
  const bool isHovered = hovered_ == color;
  if (applied_.count(color)) return isHovered ? "xmark" : "checkmark";
  return isHovered ? "plus" : "";
}

base::Rect TagDotsView::drawnRect(int position) const {
  const base::Rect dot = dotRect(position);
  if (hovered_ != FileTags::colorOrder[position]) return dot;
  return dot.insetBy(-1.5, -1.5);
}

void TagDotsView::mouseMoved(base::Point point) {
  hovered_ = colorAt(point);
}

void TagDotsView::mouseExited() {
  hovered_.reset();
}

bool TagDotsView::mouseUp(base::Point point) {
  const auto color = colorAt(point);
  if (!color) return false;  // off the dots: the menu stays open
  FileTags::toggleColor(*color, path_);
  return true;
}

}  // namespace strandle
