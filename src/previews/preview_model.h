#pragma once
// What the hover previews show: the app whose preview is up (none for a
// label and after a dismissal), the bubble's title and mark, and one entry
// per window card with its picture as far as it has arrived. The preview
// controller makes one and owns it; the bubble view and the cards read it
// and redraw when it tells them of a change. A new title or mark tells only
// when it differs from the old one; a new item, a new window list or a new
// picture always tells. Confined to the main thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/observable.h"
#include "model/dock_item.h"
#include "platform/image.h"
#include "system/window_presence.h"

namespace strandle {

// The symbol beside a bubble's title.
enum class LabelMark { pin, bookmark, noWindows };

// One window of a hovered app and its picture, once one arrived. Known by
// its window number.
struct WindowPreview {
  AppWindow window;
  platform::ImageRef image;  // null until a picture arrives

  std::uint32_t id() const { return window.id; }
  // The same window with the same picture (by reference).
  friend bool operator==(const WindowPreview&, const WindowPreview&) = default;
};

class PreviewModel {
 public:
  PreviewModel() = default;
  PreviewModel(const PreviewModel&) = delete;
  PreviewModel& operator=(const PreviewModel&) = delete;

  const std::optional<DockItem>& item() const { return item_; }
  void setItem(std::optional<DockItem> item);
  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  const std::optional<LabelMark>& mark() const { return mark_; }
  void setMark(std::optional<LabelMark> mark);
  const std::vector<WindowPreview>& windows() const { return windows_; }
  void setWindows(std::vector<WindowPreview> windows);
  // Gives the first entry of `window` the picture; false when none matches
  // (nothing is told then).
  bool setImage(std::uint32_t window, platform::ImageRef image);
  // Removes every entry of `window` with one notice; false when there was none.
  bool removeWindow(std::uint32_t window);

  // Told after every change that notifies.
  [[nodiscard]] base::Subscription observe(std::function<void()> observer) {
    return changed_.observe(std::move(observer));
  }

 private:
  std::optional<DockItem> item_;
  std::string title_;
  std::optional<LabelMark> mark_;
  std::vector<WindowPreview> windows_;
  base::Signal<> changed_;
};

}  // namespace strandle
