// Interaction modifiers: taps, presses, right clicks, hovers, drags and drops,
// tooltips and accessibility.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "ui/element_support.h"

namespace ui {

namespace {

// --- Interaction ---

class TapElement final : public Modifier {
 public:
  // The handler draws nothing, so it adds no bytes to the key. Returning true matters: the key is
  // built for a whole subtree and is given up as soon as one element in it returns false, which
  // would cost a shadow above it the kept picture.
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  TapElement(View c, std::function<void()> f) : Modifier(std::move(c)), f_(std::move(f)) {}
  std::string kind() const override { return "Tap"; }
  // Points into this element, so it is valid while the element lives. It is non-null even when f_
  // holds no function.
  const std::function<void()>* tapAction() const override { return &f_; }

 private:
  std::function<void()> f_;
};

// Both onRightClick overloads end up here: the callback without arguments is wrapped first, so
// there is one signature to store and hand out.
class RightClickElement final : public Modifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  RightClickElement(View c, std::function<void(const Click&)> f)
      : Modifier(std::move(c)), f_(std::move(f)) {}
  std::string kind() const override { return "RightClick"; }
  const std::function<void(const Click&)>* rightClickAction() const override { return &f_; }

 private:
  std::function<void(const Click&)> f_;
};

// Stores the full Click form of the callback. The overload that wants just the modifier flags is
// adapted to it before the element is built.
class PressElement final : public Modifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  PressElement(View c, std::function<void(const Click&)> f)
      : Modifier(std::move(c)), f_(std::move(f)) {}
  std::string kind() const override { return "Press"; }
  const std::function<void(const Click&)>* pressAction() const override { return &f_; }

 private:
  std::function<void(const Click&)> f_;
};

class HoverElement final : public Modifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  HoverElement(View c, std::function<void(bool)> f) : Modifier(std::move(c)), f_(std::move(f)) {}
  std::string kind() const override { return "Hover"; }
  const std::function<void(bool)>* hoverAction() const override { return &f_; }

 private:
  std::function<void(bool)> f_;
};

// The provider is handed out without being called here, so building the element makes no DragItem.
class DragElement final : public Modifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  DragElement(View c, std::function<DragItem()> f) : Modifier(std::move(c)), f_(std::move(f)) {}
  std::string kind() const override { return "DragSource"; }
  const std::function<DragItem()>* dragProvider() const override { return &f_; }

 private:
  std::function<DragItem()> f_;
};

class DropElement final : public Modifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  DropElement(View c, std::vector<std::string> types, DropDelegate d)
      : Modifier(std::move(c)), types_(std::move(types)), d_(std::move(d)) {}
  std::string kind() const override { return "DropTarget"; }
  // Types and delegate are handed out apart, so the types can be looked at without running any
  // code of the delegate.
  const std::vector<std::string>* dropTypes() const override { return &types_; }
  const DropDelegate* dropDelegate() const override { return &d_; }

 private:
  std::vector<std::string> types_;
  DropDelegate d_;
};

class HelpElement final : public Modifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  HelpElement(View c, std::string t) : Modifier(std::move(c)), t_(std::move(t)) {}
  std::string kind() const override { return "Help"; }
  bool describe(const Node&, std::string& line) const override {
    line += " help=\"" + t_ + "\"";
    return false;
  }

 private:
  std::string t_;
};

// One class behind three modifiers, each of which fills in a single field and leaves the others
// unset. A label followed by an identifier therefore nests two of these elements, the inner one
// with the label and the outer one with the identifier.
class AccessibilityElement final : public Modifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  AccessibilityElement(View c, std::string label, std::string identifier,
                       AccessibilityTraits traits = {})
      : Modifier(std::move(c)),
        label_(std::move(label)),
        id_(std::move(identifier)),
        traits_(traits) {}
  std::string kind() const override { return "Accessibility"; }
  const std::string* accessibilityLabel() const override {
    // An empty string means "not set" and is reported as null, so an element made for an
    // identifier does not pass off a blank label as a real one.
    return label_.empty() ? nullptr : &label_;
  }
  const std::string* accessibilityIdentifier() const override {
    return id_.empty() ? nullptr : &id_;
  }
  // Traits have no "not set" form here: an element made for a label or an identifier returns the
  // default value.
  AccessibilityTraits accessibilityTraits() const override { return traits_; }
  bool describe(const Node&, std::string& line) const override {
    if (!label_.empty()) line += " label=\"" + label_ + "\"";
    if (!id_.empty()) line += " id=\"" + id_ + "\"";
    return false;
  }

 private:
  std::string label_, id_;
  AccessibilityTraits traits_;
};

// One accessibility element for the subtree: the label it shows is worked
// out from the placed children when it is asked for.
class AccessibilityChildrenElement final : public Modifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  AccessibilityChildrenElement(View c, AccessibilityChildBehavior children)
      : Modifier(std::move(c)), children_(children) {}
  std::string kind() const override { return "AccessibilityElement"; }
  std::optional<AccessibilityChildBehavior> accessibilityChildren() const override {
    return children_;
  }
  bool describe(const Node&, std::string& line) const override {
    // A two-way choice: a behavior other than combine is written as ignore, so a new enum value
    // would need its own branch.
    line +=
        children_ == AccessibilityChildBehavior::combine ? " element=combine" : " element=ignore";
    return false;
  }

 private:
  AccessibilityChildBehavior children_;
};

}  // namespace

// Wraps a copy of this view in a new element and leaves this one as it was. Chained modifiers nest
// outwards: the last one called is the outermost.
View View::onTapGesture(std::function<void()> f) const {
  return make<TapElement>(*this, std::move(f));
}

View View::onRightClick(std::function<void()> f) const {
  // The lambda needs a Click, so it matches the other overload and this one does not call itself.
  // The wrapper counts as a set callback even when f is empty, hence the test inside: calling an
  // empty std::function throws.
  return onRightClick([f = std::move(f)](const Click&) {
    if (f) f();
  });
}

View View::onRightClick(std::function<void(const Click&)> f) const {
  return make<RightClickElement>(*this, std::move(f));
}

View View::onPress(std::function<void(std::uint64_t)> f) const {
  // Passes on the flags and drops the rest of the click. As with right clicks, f is tested when
  // the press arrives, because the wrapper around it is not empty.
  return onPress([f = std::move(f)](const Click& click) {
    if (f) f(click.modifierFlags);
  });
}

View View::onPress(std::function<void(const Click&)> f) const {
  return make<PressElement>(*this, std::move(f));
}

View View::onHover(std::function<void(bool)> f) const {
  return make<HoverElement>(*this, std::move(f));
}

View View::onDrag(std::function<DragItem()> f) const {
  return make<DragElement>(*this, std::move(f));
}

View View::onDrop(std::vector<std::string> types, DropDelegate d) const {
  return make<DropElement>(*this, std::move(types), std::move(d));
}

View View::help(std::string t) const {
  return make<HelpElement>(*this, std::move(t));
}

View View::accessibilityLabel(std::string l) const {
  return make<AccessibilityElement>(*this, std::move(l), "");
}

View View::accessibilityIdentifier(std::string i) const {
  return make<AccessibilityElement>(*this, "", std::move(i));
}

View View::accessibilityAddTraits(AccessibilityTraits t) const {
  // The two empty strings keep this element from reporting a label or an identifier of its own.
  return make<AccessibilityElement>(*this, "", "", t);
}

View View::accessibilityElement(AccessibilityChildBehavior children) const {
  return make<AccessibilityChildrenElement>(*this, children);
}

}  // namespace ui
