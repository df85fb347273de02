#pragma once
// What a view's accessibility element says of itself.

namespace ui {

// What a view's accessibility element says of it besides its label.
struct AccessibilityTraits {
  bool isSelected = false;
  bool isButton = false;
  bool isHeader = false;
  bool isToggle = false;
  static constexpr AccessibilityTraits selected() { return {.isSelected = true}; }
  static constexpr AccessibilityTraits button() { return {.isButton = true}; }
  static constexpr AccessibilityTraits toggle() { return {.isToggle = true}; }
  AccessibilityTraits unionWith(AccessibilityTraits o) const {
    return {isSelected || o.isSelected, isButton || o.isButton, isHeader || o.isHeader,
            isToggle || o.isToggle};
  }
  friend bool operator==(const AccessibilityTraits&, const AccessibilityTraits&) = default;
};

// What becomes of the accessibility elements below a view made into one
// element of its own: `ignore` hides them, `combine` joins their labels
// (and the texts shown) into the new element's label, in reading order.
enum class AccessibilityChildBehavior { ignore, combine };

}  // namespace ui
