#include "ui/accessible_labels.h"

#include <functional>

#include "ui/hosting_view.h"
#include "ui/kit_internal.h"
#include "ui/window.h"

namespace ui {

namespace {

void collect(const Node& n, bool hidden, std::vector<std::string>& out) {
  hidden = hidden || n.element->isHidden();
  if (auto o = n.element->opacityEffect(); o && *o <= 0) hidden = true;
  if (hidden) return;
  if (const std::string* label = n.element->accessibilityLabel();
      label && !label->empty() && !n.frame.isEmpty())
    out.push_back(*label);
  for (const Node& c : n.children) collect(c, hidden, out);
}

}  // namespace

std::vector<std::string> accessibleLabels(const Window& window) {
  std::vector<std::string> out;
  const auto& content = window.contentView();
  if (!window.isVisible() || !content) return out;
  content->layoutSubtreeIfNeeded();
  std::function<void(const NativeView&)> walk = [&](const NativeView& v) {
    if (v.isHidden()) return;
    if (!v.accessibilityLabel.empty()) out.push_back(v.accessibilityLabel);
    if (const auto* hosting = dynamic_cast<const HostingView*>(&v))
      if (const Node* root = hosting->rootNode()) collect(*root, false, out);
    for (const auto& s : v.subviews()) walk(*s);
  };
  walk(*content);
  return out;
}

}  // namespace ui
