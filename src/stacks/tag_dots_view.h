#pragma once
// The row of seven colour dots in a file's menu: a click on a dot toggles
// that colour's Finder tag on the file and closes the menu. The applied
// colours are read once, when the row is made (a new row is made for every
// menu). Owned by its menu item; main thread.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "platform/menus.h"

namespace strandle {

class TagDotsView : public platform::MenuItemView {
 public:
  static constexpr double kWidth = 196, kHeight = 28;

  explicit TagDotsView(std::string path);

  std::string kind() const override { return "TagDotsView"; }
  base::Size size() const override { return {kWidth, kHeight}; }
  // Every dot, the hovered one grown, each with its mark, over a clear
  // background; the dots keep their distance from the left edge at any width.
  // The gray ring and its mark take the secondary label colour of the menu's
  // appearance.
  platform::ImageRef draw(const platform::MenuItemDrawing& drawing) const override;
  // Each dot (a "Shape" named by its colour's label) followed by its mark, if any.
  std::vector<platform::MenuItemInk> ink(base::Size size,
                                         platform::Appearance appearance) const override;
  void mouseMoved(base::Point point) override;
  void mouseExited() override;
  bool mouseUp(base::Point point) override;

  // The dot square at position 0 to 6, in the view's space (y up).
  static base::Rect dotRect(int position, double height = kHeight);
  // The colour of the dot whose hit square (the dot grown by 4 on every
  // side) holds `point`; none off the dots.
  static std::optional<std::int64_t> colorAt(base::Point point, double height = kHeight);
  // What a dot shows: "checkmark", "xmark", "plus" or "" (nothing), and its
  // drawn rectangle (19 points while hovered).
  std::string mark(std::int64_t color) const;
  base::Rect drawnRect(int position, double height = kHeight) const;

  const std::set<std::int64_t>& applied() const { return applied_; }
  std::optional<std::int64_t> hovered() const { return hovered_; }

 private:
  std::string path_;
  std::set<std::int64_t> applied_;
  std::optional<std::int64_t> hovered_;
};

}  // namespace strandle
