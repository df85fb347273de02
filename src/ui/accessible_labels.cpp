/*
 * Gathers the accessibility labels a window shows by walking its native views depth first and, at
 * each HostingView, the tree of declarative nodes behind it. One walk collects label and selected
 * flag together; the two public functions differ only in which entries they keep. A node's label
 * is its own or is joined from its descendants. A node that stands as one element ends the
 * descent, so its parts are not reported again.
 */
#include "ui/accessible_labels.h"

#include <functional>

#include "ui/hosting_view.h"
#include "ui/kit_internal.h"
#include "ui/window.h"

namespace ui {

// Follows the nodes below `n` until one has no child or several, so a trait set on a wrapper or on
// its sole descendant counts for the same label.
AccessibilityTraits chainTraits(const Node& n, AccessibilityTraits outside) {
  AccessibilityTraits traits = outside;
  for (const Node* m = &n; m; m = m->children.size() == 1 ? &m->children[0] : nullptr)
    traits = traits.unionWith(m->element->accessibilityTraits());
  return traits;
}

namespace {

bool isShown(const Node& n) {
  if (n.element->isHidden() || n.frame.isEmpty()) return false;
  const auto o = n.element->opacityEffect();
  return !o || *o > 0;
}

// The labels and texts under `n` in reading order, as an element that
// combines its children reads them.
void combinedParts(const Node& n, std::vector<std::string>& out) {
  for (const Node& c : n.children) {
    if (!isShown(c)) continue;
    if (auto label = accessibilityLabelOf(c)) {
      out.push_back(std::move(*label));
      // A labelled child that is no leaf is searched as well, so labels inside it follow its own.
      if (isAccessibilityLeaf(c)) continue;
    } else if (c.element->kind() == "Text") {
      const std::string* text = c.element->content();
      if (text && text->find_first_not_of(" \t\n") != std::string::npos) out.push_back(*text);
      continue;
    } else if (c.element->accessibilityChildren()) {
      continue;  // an element of its own with nothing to say
    }
    combinedParts(c, out);
  }
}

}  // namespace

std::optional<std::string> accessibilityLabelOf(const Node& n) {
  if (const std::string* label = n.element->accessibilityLabel(); label && !label->empty())
    return *label;
  // combinedParts calls back here for the children, so nested combining elements are joined first;
  // the parts "Wi-Fi" and "On" give "Wi-Fi, On".
  if (n.element->accessibilityChildren() != AccessibilityChildBehavior::combine)
    return std::nullopt;
  std::vector<std::string> parts;
  combinedParts(n, parts);
  if (parts.empty()) return std::nullopt;
  std::string joined = parts[0];
  for (std::size_t i = 1; i < parts.size(); ++i) joined += ", " + parts[i];
  return joined;
}

// The behaviour may sit further down a single-child chain, and `ignore` counts as much as
// `combine`.
bool isAccessibilityLeaf(const Node& n) {
  for (const Node* m = &n; m; m = m->children.size() == 1 ? &m->children[0] : nullptr)
    if (m->element->accessibilityChildren()) return true;
  return false;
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
  const std::optional<std::string> label = accessibilityLabelOf(n);
  const bool labelled = label.has_value();
  if (labelled && !n.frame.isEmpty()) out.push_back({*label, chainTraits(n, outside).isSelected});
  // What lies inside one element is not an element of its own.
  if (isAccessibilityLeaf(n) && (labelled || n.element->accessibilityChildren())) return;
  // Traits pass down a single-child chain to the label below them.
  const AccessibilityTraits passed = !labelled && n.children.size() == 1
                                         ? outside.unionWith(n.element->accessibilityTraits())
                                         : AccessibilityTraits{};
  // Below a labelled node or a fork the children start without traits, so a selected container
  // does not mark each label inside it.
  for (const Node& c : n.children) collect(c, hidden, passed, out);
}

std::vector<Labelled> labelled(const Window& window) {
  std::vector<Labelled> out;
  const auto& content = window.contentView();
  if (!window.isVisible() || !content) return out;
  // The walk skips labels of nodes with empty frames, so layout must be current first.
  content->layoutSubtreeIfNeeded();
  std::function<void(const NativeView&)> walk = [&](const NativeView& v) {
    // A view faded out to nothing is not shown (a window card that fell away).
    if (v.isHidden() || v.alphaValue() <= 0) return;
    // A native view's label is stored as not selected; only declarative nodes can reach
    // selectedAccessibleLabels.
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
