#include "ui/accessible_labels.h"

#include <functional>

#include "ui/hosting_view.h"
#include "ui/kit_internal.h"
#include "ui/window.h"

namespace ui {

AccessibilityTraits chainTraits(const Node& n, AccessibilityTraits outside) {
  AccessibilityTraits traits = outside;
  for (const Node* m = &n; m; m = m->children.size() == 1 ? &m->children[0] : nullptr)
    traits = traits.unionWith(m->element->accessibilityTraits());
  return traits;
}

namespace {

struct Labelled {
  std::string label;
  bool isSelected = false;
};

void collect(const Node& n, bool hidden, AccessibilityTraits outside, std::vector<Labelled>& out) {
  hidden = hidden || n.element->isHidden();
  if (auto o = n.element->opacityEffect(); o && *o <= 0) hidden = true;
  if (hidden) return;
  const std::string* label = n.element->accessibilityLabel();
  const bool labelled = label && !label->empty();
  if (labelled && !n.frame.isEmpty()) out.push_back({*label, chainTraits(n, outside).isSelected});
  // Traits pass down a single-child chain to the label below them.
  const AccessibilityTraits passed = !labelled && n.children.size() == 1
                                         ? outside.unionWith(n.element->accessibilityTraits())
                                         : AccessibilityTraits{};
  for (const Node& c : n.children) collect(c, hidden, passed, out);
}

std::vector<Labelled> labelled(const Window& window) {
  std::vector<Labelled> out;
  const auto& content = window.contentView();
  if (!window.isVisible() || !content) return out;
  content->layoutSubtreeIfNeeded();
  std::function<void(const NativeView&)> walk = [&](const NativeView& v) {
    if (v.isHidden()) return;
    if (!v.accessibilityLabel.empty()) out.push_back({v.accessibilityLabel});
    if (const auto* hosting = dynamic_cast<const HostingView*>(&v))
      if (const Node* root = hosting->rootNode()) collect(*root, false, {}, out);
    for (const auto& s : v.subviews()) walk(*s);
  };
  walk(*content);
  return out;
}

}  // namespace

std::vector<std::string> accessibleLabels(const Window& window) {
  std::vector<std::string> out;
  for (Labelled& l : labelled(window)) out.push_back(std::move(l.label));
  return out;
}

std::vector<std::string> selectedAccessibleLabels(const Window& window) {
  std::vector<std::string> out;
  for (Labelled& l : labelled(window))
    if (l.isSelected) out.push_back(std::move(l.label));
  return out;
}

}  // namespace ui
