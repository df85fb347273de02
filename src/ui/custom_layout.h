#pragma once
// Layouts written by the program: a container whose children are sized and
// placed by two functions, as the declarative framework's layout protocol
// has them. `sizeThatFits` answers for a proposal, asking the children for
// their sizes as it needs; `placeSubviews` places the children in the bounds
// the container was given. A child that is not placed takes no space and is
// drawn nowhere.
//
//   View column = CustomLayout(
//       {.sizeThatFits = [](ProposedSize, LayoutSubviews& s) { return s[0].sizeThatFits({}); },
//        .placeSubviews = [](base::Rect b, ProposedSize, LayoutSubviews& s) {
//          s[0].place(b.origin, UnitPoint::topLeading(), {b.width(), b.height()}); }},
//       {content});

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "ui/view.h"

namespace ui {

struct Node;

// A size offered to a view; an absent extent asks for the view's ideal one.
struct ProposedSize {
  std::optional<double> width, height;
  static ProposedSize unspecified() { return {}; }
  friend bool operator==(const ProposedSize&, const ProposedSize&) = default;
};

// One child as a layout sees it.
class LayoutSubview {
 public:
  explicit LayoutSubview(Node& node) : node_(&node) {}
  base::Size sizeThatFits(ProposedSize proposal) const;
  // Places the child so that its `anchor` lands on `position` (the
  // container's space), at the size it chooses for `proposal`.
  void place(base::Point position, UnitPoint anchor, ProposedSize proposal) const;

 private:
  Node* node_;
};
using LayoutSubviews = std::vector<LayoutSubview>;

struct Layout {
  // What the layout is called in the layout dump, with its attributes.
  std::string name = "Layout";
  std::string attributes{};
  std::function<base::Size(ProposedSize, LayoutSubviews&)> sizeThatFits;
  std::function<void(base::Rect bounds, ProposedSize, LayoutSubviews&)> placeSubviews;
};

View CustomLayout(Layout layout, std::vector<View> children);

}  // namespace ui
