/*
 * Holds the preview state and emits one signal after a change, without saying what changed, so
 * observers read the whole state again. The setters store first and emit last, so an observer
 * finds the new value in place.
 */
#include "previews/preview_model.h"

#include <algorithm>
#include <utility>

namespace strandle {

void PreviewModel::setItem(std::optional<DockItem> item) {
  item_ = std::move(item);
  changed_.emit();
}

void PreviewModel::setTitle(std::string title) {
  if (title == title_) return;
  title_ = std::move(title);
  changed_.emit();
}

void PreviewModel::setMark(std::optional<LabelMark> mark) {
  if (mark == mark_) return;
  mark_ = mark;
  changed_.emit();
}

void PreviewModel::setWindows(std::vector<WindowPreview> windows) {
  windows_ = std::move(windows);
  changed_.emit();
}

bool PreviewModel::setImage(std::uint32_t window, platform::ImageRef image) {
  const auto entry = std::find_if(windows_.begin(), windows_.end(),
                                  [&](const WindowPreview& p) { return p.id() == window; });
  if (entry == windows_.end()) return false;
  // The iterator is used only before the emit, since an observer that replaces the list would
  // leave it dangling.
  entry->image = std::move(image);
  changed_.emit();
  return true;
}

bool PreviewModel::removeWindow(std::uint32_t window) {
  if (std::erase_if(windows_, [&](const WindowPreview& p) { return p.id() == window; }) == 0)
    return false;
  changed_.emit();
  return true;
}

}  // namespace strandle
