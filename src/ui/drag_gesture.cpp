/*
 * Wraps a view in an element that carries a drag gesture and claims the whole frame for the
 * pointer. The element runs none of the gesture's callbacks itself; it hands out the gesture it
 * stores, and its content goes on as its one child.
 */
#include "ui/drag_gesture.h"

#include <memory>

#include "ui/kit_internal.h"

namespace ui {

namespace {

class DragGestureElement final : public Element {
 public:
  DragGestureElement(View content, DragGesture gesture)
      : content_(std::move(content)), gesture_(std::move(gesture)) {}
  std::string kind() const override { return "DragGesture"; }
  bool appendDrawKey(const Node&, std::string&) const override { return true; }  // draws nothing
  void expand(Node& n, Resolver& r) const override {
    n.children.push_back(r.child(content_, n, "0"));
  }
  // The whole frame takes the pointer, not only what is drawn.
  const Shape* contentShape() const override { return &shape_; }
  // Points into this element, so it is valid only as long as the element lives.
  const DragGesture* dragGesture() const override { return &gesture_; }

 private:
  View content_;
  DragGesture gesture_;
  Shape shape_ = Shape::rectangle();
};

}  // namespace

View gesture(View content, DragGesture gesture) {
  return View(std::make_shared<const DragGestureElement>(std::move(content), std::move(gesture)));
}

}  // namespace ui
