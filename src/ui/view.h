#pragma once
// The declarative view kit: views are immutable values built from stacks,
// grids, shapes, text and images, changed by modifiers that return new
// values. A hosting view resolves a view into a tree of nodes (giving each
// an identity by its place and its explicit ids), lays it out the way the
// declarative framework does (a parent proposes a size, each child chooses
// its own, the parent places it), keeps view-local state by identity, runs
// appear/disappear/change callbacks and view tasks, animates changes, and
// draws, hit-tests and dumps the result.
//
//   HStack({.spacing = 4}, {
//       Image(icon).resizable().frame(27, 27),
//       Text("Safari").font(Font::system(13)),
//   }).padding(6).accessibilityLabel("Safari").onTapGesture([] { open(); })

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/geometry.h"
#include "base/task.h"
#include "platform/item_provider.h"
#include "ui/accessibility_traits.h"
#include "ui/animation.h"
#include "ui/bitmap.h"
#include "ui/canvas.h"
#include "ui/color.h"
#include "ui/shape.h"
#include "ui/text.h"

namespace ui {

class Element;
class NativeView;
class Graph;

inline constexpr double infinity = std::numeric_limits<double>::infinity();

enum class HorizontalAlignment { leading, center, trailing };
// `firstTextBaseline` lines the children of a horizontal stack up on the
// baseline of their first line of text (elsewhere it is `top`).
enum class VerticalAlignment { top, center, bottom, firstTextBaseline };

struct Alignment {
  HorizontalAlignment horizontal = HorizontalAlignment::center;
  VerticalAlignment vertical = VerticalAlignment::center;
  static constexpr Alignment center() { return {}; }
  static constexpr Alignment top() { return {HorizontalAlignment::center, VerticalAlignment::top}; }
  static constexpr Alignment bottom() {
    return {HorizontalAlignment::center, VerticalAlignment::bottom};
  }
  static constexpr Alignment leading() {
    return {HorizontalAlignment::leading, VerticalAlignment::center};
  }
  static constexpr Alignment trailing() {
    return {HorizontalAlignment::trailing, VerticalAlignment::center};
  }
  static constexpr Alignment topLeading() {
    return {HorizontalAlignment::leading, VerticalAlignment::top};
  }
  static constexpr Alignment topTrailing() {
    return {HorizontalAlignment::trailing, VerticalAlignment::top};
  }
  static constexpr Alignment bottomLeading() {
    return {HorizontalAlignment::leading, VerticalAlignment::bottom};
  }
  static constexpr Alignment bottomTrailing() {
    return {HorizontalAlignment::trailing, VerticalAlignment::bottom};
  }
  friend bool operator==(const Alignment&, const Alignment&) = default;
};

struct EdgeInsets {
  double top = 0, leading = 0, bottom = 0, trailing = 0;
  static EdgeInsets all(double v) { return {v, v, v, v}; }
  static EdgeInsets horizontal(double v) { return {0, v, 0, v}; }
  static EdgeInsets vertical(double v) { return {v, 0, v, 0}; }
  friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

enum class Axis { horizontal, vertical };
enum class ContentMode { fit, fill };
enum class Interpolation { none, low, medium, high };

// A value watched for changes (onChange, task ids, animation values).
class Key {
 public:
  Key() = default;
  Key(bool v) : v_(v) {}
  Key(int v) : v_(static_cast<std::int64_t>(v)) {}
  Key(long v) : v_(static_cast<std::int64_t>(v)) {}
  Key(long long v) : v_(static_cast<std::int64_t>(v)) {}
  Key(unsigned v) : v_(static_cast<std::int64_t>(v)) {}
  Key(double v) : v_(v) {}
  Key(const char* v) : v_(std::string(v)) {}
  Key(std::string v) : v_(std::move(v)) {}
  Key(base::Rect v) : v_(v) {}
  template <class T>
  Key(const std::optional<T>& v) : Key(v ? Key(*v) : Key()) {}
  bool isNone() const { return std::holds_alternative<std::monostate>(v_); }
  // A short text for identities and dumps.
  std::string description() const;
  friend bool operator==(const Key&, const Key&) = default;

 private:
  std::variant<std::monostate, bool, std::int64_t, double, std::string, base::Rect> v_;
};

// Identity space of matched-geometry effects.
struct Namespace {
  std::string name;
};

// Flexible frame limits; absent values leave the child's size.
struct FrameSpec {
  std::optional<double> minWidth{}, idealWidth{}, maxWidth{};
  std::optional<double> minHeight{}, idealHeight{}, maxHeight{};
  Alignment alignment = Alignment::center();
};

struct StackSpec {
  double spacing = 8;
  Alignment alignment = Alignment::center();
};

struct GridItem {
  enum class Kind { fixed, flexible };
  Kind kind = Kind::flexible;
  double size = 0;                          // fixed
  double minimum = 10, maximum = infinity;  // flexible
  double spacing = 8;                       // to the next track
  static GridItem fixed(double size, double spacing = 8) {
    return {Kind::fixed, size, size, size, spacing};
  }
  static GridItem flexible(double minimum = 10, double maximum = infinity, double spacing = 8) {
    return {Kind::flexible, 0, minimum, maximum, spacing};
  }
};

// Effects a keyframe animator applies for a value; they do not change layout.
struct Effects {
  double scale = 1;
  UnitPoint scaleAnchor = UnitPoint::center();
  base::Size offset{};
  double opacity = 1;
  double rotation = 0;
};

// Drag and drop.
struct DragItem {
  // What the drag puts on the drag pasteboard, readable at once while it
  // runs: pasteboard type → data ("public.file-url",
  // "com.tarnell.morvane.icon", ...). A type met again starts the next item.
  std::vector<std::pair<std::string, std::string>> representations;
  // The dragged items' providers, one per item, which hand their data over
  // asynchronously when a drop asks.
  std::vector<platform::ItemProvider> itemProviders{};
  bool hasType(const std::string& type) const;
  // A drag carrying `representations`, with a provider per item that
  // answers with the same data.
  static DragItem withData(std::vector<std::pair<std::string, std::string>> representations);
};
enum class DropOperation { cancel, copy, move };
struct DropInfo {
  base::Point location;  // in the drop target's space (origin top left)
  DragItem item;
  // The drag's providers that have an item conforming to one of `types`.
  std::vector<platform::ItemProvider> itemProviders(const std::vector<std::string>& types) const;
};
struct DropDelegate {
  std::function<bool(const DropInfo&)> validateDrop{};
  std::function<void(const DropInfo&)> dropEntered{};
  std::function<std::optional<DropOperation>(const DropInfo&)> dropUpdated{};
  std::function<void(const DropInfo&)> dropExited{};
  std::function<bool(const DropInfo&)> performDrop{};
};

// The environment values a view may read (EnvironmentReader).
struct EnvironmentValues {
  ColorScheme colorScheme = ColorScheme::light;
  // False under a view disabled with `.disabled(true)`: controls there take no input.
  bool isEnabled = true;
};

// Draws a label for a button in its pressed or released state.
using ButtonStyle = std::function<class View(class View label, bool isPressed)>;
ButtonStyle PlainButtonStyle();
// The platform's link-style button: no bezel, the label in the appearance's
// link colour.
ButtonStyle LinkButtonStyle();
// The platform's bordered push button: a rounded, lightly shadowed bezel,
// white in light and a lighter grey than the window in dark; the default button (the one Return
// presses) filled with the accent colour and its label in white.
ButtonStyle PushButtonStyle(bool isDefault = false);

class View {
 public:
  View();  // an empty view: takes no space, draws nothing
  explicit View(std::shared_ptr<const Element> element);
  const Element& element() const { return *element_; }
  const std::shared_ptr<const Element>& elementPtr() const { return element_; }
  bool isEmpty() const;

  // --- Layout ---
  View frame(std::optional<double> width, std::optional<double> height,
             Alignment alignment = Alignment::center()) const;
  View frame(FrameSpec spec) const;
  View padding(double all = 8) const { return padding(EdgeInsets::all(all)); }
  View padding(EdgeInsets insets) const;
  View fixedSize(bool horizontal = true, bool vertical = true) const;
  View layoutPriority(double priority) const;
  View overlay(View content, Alignment alignment = Alignment::center()) const;
  View background(View content, Alignment alignment = Alignment::center()) const;

  // --- Drawing effects (no layout change) ---
  View opacity(double value) const;
  View offset(double x, double y) const;
  View scaleEffect(double scale, UnitPoint anchor = UnitPoint::center()) const;
  View scaleEffect(double x, double y, UnitPoint anchor) const;
  View rotationEffect(double radians, UnitPoint anchor = UnitPoint::center()) const;
  View blur(double radius) const;
  View shadow(Color color, double radius, double x = 0, double y = 0) const;
  View clipShape(Shape shape) const;
  View clipped() const { return clipShape(Shape::rectangle()); }
  // Draws the view only where `mask` is opaque, by the mask's alpha (a
  // gradient fades it out); the mask is offered the view's size and takes
  // no clicks.
  View mask(View mask, Alignment alignment = Alignment::center()) const;
  View contentShape(Shape shape) const;
  View hidden() const;
  View allowsHitTesting(bool allows) const;

  // --- Environment ---
  View font(Font font) const;
  View foregroundStyle(Paint paint) const;
  View foregroundColor(Color color) const { return foregroundStyle(color); }
  View foregroundColor(DynamicColor color) const { return foregroundStyle(color); }
  // The colour of the colour scheme in force where the modifier stands.
  View foregroundStyle(DynamicColor color) const;
  View lineLimit(int lines) const;
  View truncationMode(Truncation mode) const;
  // Text cut by its line limit shrinks down to this share of its size first.
  View minimumScaleFactor(double factor) const;
  View multilineTextAlignment(TextAlignment alignment) const;
  // Points added between the lines of text.
  View lineSpacing(double spacing) const;
  View monospacedDigit() const;
  View disabled(bool disabled) const;
  View buttonStyle(ButtonStyle style) const;
  // Draws the content in `scheme` whatever the appearance around it.
  View colorScheme(ColorScheme scheme) const;

  // --- Identity, animation ---
  View id(Key id) const;
  // The id this view was given by its outermost `id(...)`, if any: what an
  // enumeration of a container's subviews keys it by (else its place).
  const Key* explicitId() const;
  // Changes below animate with `animation` (none when absent) when `value` changed.
  View animation(std::optional<Animation> animation, Key value) const;
  View transition(Transition transition) const;
  // How the texts and symbols below show a change of their content.
  View contentTransition(ContentTransition transition) const;
  View matchedGeometryEffect(std::string id, const Namespace& ns) const;
  // Runs `track` from `initial` each time `trigger` changes; `apply` turns the
  // running value into drawing effects.
  View keyframeAnimator(double initial, Key trigger, KeyframeTrack track,
                        std::function<Effects(double)> apply) const;

  // --- Interaction ---
  View onTapGesture(std::function<void()> action) const;
  View onRightClick(std::function<void()> action) const;
  View onHover(std::function<void(bool)> action) const;
  View onDrag(std::function<DragItem()> provider) const;
  View onDrop(std::vector<std::string> types, DropDelegate delegate) const;
  View help(std::string tooltip) const;
  View accessibilityLabel(std::string label) const;
  View accessibilityIdentifier(std::string identifier) const;
  View accessibilityAddTraits(AccessibilityTraits traits) const;
  // Makes the view one accessibility element standing for its children.
  View accessibilityElement(AccessibilityChildBehavior children) const;

  // --- Press ---
  // Runs `action` at the left mouse down on the view (the press, where a
  // tap waits for the release), with the modifier flags the event carries
  // (platform::modifier). The press stops there: no tap or drag below hears
  // it, nor its release.
  View onPress(std::function<void(std::uint64_t modifierFlags)> action) const;

  // --- Lifecycle ---
  View onAppear(std::function<void()> action) const;
  View onDisappear(std::function<void()> action) const;
  View onChange(Key value, std::function<void()> action, bool initial = false) const;
  // Starts the task when the view appears, restarts it (cancelling the
  // running one) when `id` changes, and cancels it when the view goes.
  View task(Key id, std::function<base::Task<void>()> task) const;
  // Called with the view's frame in the hosting view's space (origin top
  // left) when it is first laid out and whenever it changes.
  View onGeometryChange(std::function<void(base::Rect)> action) const;

 private:
  std::shared_ptr<const Element> element_;
};

// --- Leaves ---
View EmptyView();
View Text(std::string text);
View Spacer(std::optional<double> minLength = std::nullopt);
View Divider();
View ColorView(Color color);
View ColorView(DynamicColor color);
View Fill(Paint paint);

class ImageView {
 public:
  explicit ImageView(Bitmap bitmap) : bitmap_(std::move(bitmap)) {}
  // One picture in several sizes of the same extent in points (an icon's
  // representations), the first its natural size: each time it is drawn,
  // from the smallest that has the pixels the drawn size needs, else the
  // largest.
  explicit ImageView(std::vector<Bitmap> representations);
  ImageView resizable() const;
  ImageView aspectRatio(ContentMode mode) const;
  ImageView interpolation(Interpolation quality) const;
  operator View() const;
  // Modifiers straight on the image.
  View frame(std::optional<double> w, std::optional<double> h,
             Alignment a = Alignment::center()) const {
    return View(*this).frame(w, h, a);
  }

 private:
  Bitmap bitmap_;
  std::vector<Bitmap> representations_;  // beside `bitmap_`, larger and smaller
  bool resizable_ = false;
  std::optional<ContentMode> mode_;
  Interpolation interpolation_ = Interpolation::medium;
};
inline ImageView Image(Bitmap bitmap) {
  return ImageView(std::move(bitmap));
}
inline ImageView Image(std::vector<Bitmap> representations) {
  return ImageView(std::move(representations));
}
// A symbol image by name, sized by the font; an unknown name draws a
// visible placeholder.
View SymbolImage(std::string name);

// How a stroke is drawn: its width and the shape of its open ends.
struct StrokeStyle {
  double lineWidth = 1;
  LineCap lineCap = LineCap::butt;
};

// The system's materials: what was drawn beneath, blurred, under a tint.
// The ultra-thin one lets the most of it through.
enum class Material { regular, ultraThin };
// A material's tint in each appearance.
DynamicColor materialTint(Material material);

class ShapeView {
 public:
  explicit ShapeView(Shape shape) : shape_(shape) {}
  // Only the part of the outline from `from` to `to` (fractions of its
  // length, from where the outline starts: a circle's rightmost point,
  // going clockwise). Both ends animate like any other value.
  ShapeView trim(double from, double to) const;
  View fill(Paint paint) const;
  View fill(DynamicColor color) const;
  View fill(Material material) const;
  View stroke(Paint paint, double lineWidth = 1) const;
  View stroke(Paint paint, StrokeStyle style) const;
  View stroke(DynamicColor color, double lineWidth = 1) const;
  View stroke(DynamicColor color, StrokeStyle style) const;
  // A stroke laid inside the shape's edge.
  View strokeBorder(Paint paint, double lineWidth = 1) const;
  View strokeBorder(DynamicColor color, double lineWidth = 1) const;
  operator View() const;  // filled with the foreground style
  const Shape& shape() const { return shape_; }

 private:
  Shape shape_;
  double trimFrom_ = 0, trimTo_ = 1;
};
inline ShapeView Rectangle() {
  return ShapeView(Shape::rectangle());
}
inline ShapeView RoundedRectangle(double radius, CornerCurve curve = CornerCurve::continuous) {
  return ShapeView(Shape::roundedRectangle(radius, curve));
}
inline ShapeView Capsule(CornerCurve curve = CornerCurve::continuous) {
  return ShapeView(Shape::capsule(curve));
}
inline ShapeView Circle() {
  return ShapeView(Shape::circle());
}

// --- Containers ---
View HStack(StackSpec spec, std::vector<View> children);
View HStack(std::vector<View> children);
View VStack(StackSpec spec, std::vector<View> children);
View VStack(std::vector<View> children);
View ZStack(Alignment alignment, std::vector<View> children);
View ZStack(std::vector<View> children);
// A grid that flows down its columns' rows (LazyVGrid) or along its rows' columns (LazyHGrid).
View LazyVGrid(std::vector<GridItem> columns, double spacing, std::vector<View> children);
View LazyHGrid(std::vector<GridItem> rows, double spacing, std::vector<View> children);
View ScrollView(Axis axis, View content);
// Several views that a stack lays out as its own children.
View Group(std::vector<View> children);

// Views for a list of items, each identified by its key.
template <class T>
View ForEach(const std::vector<T>& items, const std::function<Key(const T&)>& key,
             const std::function<View(const T&)>& make) {
  std::vector<View> views;
  views.reserve(items.size());
  for (const T& item : items) views.push_back(make(item).id(key(item)));
  return Group(std::move(views));
}

// Conditional content: each branch has an identity of its own, so state
// inside one is not carried into the other.
View If(bool condition, View then, View otherwise = EmptyView());

View Button(std::function<void()> action, View label);

// What a geometry reader tells its content: the size it was given and its
// frame in the hosting view's space (origin top left, y down).
struct GeometryProxy {
  base::Size size;
  base::Rect frame;
};
// Takes all the space offered and builds its content from its own size and
// place once it is laid out; the content is offered that size and placed
// from the reader's top leading corner.
View GeometryReader(std::function<View(GeometryProxy)> content);

// Builds its content from the environment it is resolved in (the
// framework's `@Environment` reads): built again with every pass over it.
View EnvironmentReader(std::function<View(const EnvironmentValues&)> content);

// An AppKit-style view placed in the declarative tree: made once per
// identity, updated on every pass, given the node's frame.
View Representable(std::function<std::shared_ptr<NativeView>()> make,
                   std::function<void(NativeView&)> update = nullptr);

// --- View-local state ---

// A handle to state kept by the hosting view for one view identity.
template <class S>
class State {
 public:
  struct Box {
    S value;
    std::function<void()> invalidate;
  };
  State() = default;
  explicit State(std::shared_ptr<Box> box) : box_(std::move(box)) {}
  const S& operator*() const { return box_->value; }
  const S* operator->() const { return &box_->value; }
  const S& get() const { return box_->value; }
  // Stores the value and redraws the views that read it.
  void set(S value) const {
    box_->value = std::move(value);
    if (box_->invalidate) box_->invalidate();
  }
  template <class F>
  void update(F&& change) const {
    change(box_->value);
    if (box_->invalidate) box_->invalidate();
  }
  // Changes the value without redrawing: for values that only callbacks
  // read (a frame kept for the next click), so that keeping them costs no pass.
  template <class F>
  void updateQuietly(F&& change) const {
    change(box_->value);
  }

 private:
  std::shared_ptr<Box> box_;
};

namespace detail {
// Finds or makes the state box for the view being resolved.
std::shared_ptr<void> stateSlot(Graph& graph, const std::string& id,
                                const std::function<std::shared_ptr<void>()>& make,
                                std::function<void()>& invalidate);
View makeStateful(std::function<View(Graph&, const std::string&)> body);
}  // namespace detail

// A view with local state of type S, kept while a view of this identity stays.
template <class S>
View WithState(S initial, std::function<View(State<S>)> body) {
  return detail::makeStateful([initial = std::move(initial), body = std::move(body)](
                                  Graph& graph, const std::string& id) {
    std::function<void()> invalidate;
    auto slot = detail::stateSlot(
        graph, id,
        [&] {
          return std::static_pointer_cast<void>(
              std::make_shared<typename State<S>::Box>(typename State<S>::Box{initial, nullptr}));
        },
        invalidate);
    auto box = std::static_pointer_cast<typename State<S>::Box>(slot);
    box->invalidate = invalidate;
    return body(State<S>(box));
  });
}

// --- Views that change with time ---

// A view whose `body` is evaluated again on every frame of the display it
// shows on (the animation schedule of a timeline), driven by a display link
// at that display's refresh rate while the view stays. For drawings that
// follow the clock rather than a state change (a spinner).
View AnimationTimeline(std::function<View()> body);

// --- Kept subtrees ---

namespace detail {
// The inputs of a kept view, compared with those of the last pass.
struct MemoInputs {
  virtual ~MemoInputs() = default;
  virtual bool equals(const MemoInputs& other) const = 0;
};
template <class T>
struct MemoValue final : MemoInputs {
  explicit MemoValue(T v) : value(std::move(v)) {}
  T value;
  bool equals(const MemoInputs& other) const override {
    const auto* o = dynamic_cast<const MemoValue*>(&other);
    return o && o->value == value;
  }
};
View makeMemo(std::shared_ptr<const MemoInputs> inputs, std::function<View()> body);
}  // namespace detail

// A view built from `inputs` alone (and from the state of the views inside
// it). While its inputs compare equal to those of the last pass and its
// environment is the same, a pass keeps the nodes built then, with their
// layout, instead of evaluating `body` again. `body` must read nothing else
// that changes: a model it reads does not reach it through the kept nodes.
template <class T>
View Memo(T inputs, std::function<View(const T&)> body) {
  auto shared = std::make_shared<const detail::MemoValue<T>>(std::move(inputs));
  return detail::makeMemo(shared, [shared, body = std::move(body)] { return body(shared->value); });
}

// A view whose `body` is evaluated again whenever a model it reads changes.
// `subscribe` runs once per identity with the view's `invalidate` (which
// schedules a new pass and holds the view weakly); what it returns (the
// model subscriptions) is kept as long as the view stays.
inline View Observing(std::function<std::shared_ptr<void>(std::function<void()>)> subscribe,
                      std::function<View()> body) {
  struct Kept {
    std::shared_ptr<void> subscriptions;
    bool subscribed = false;
  };
  return detail::makeStateful([subscribe = std::move(subscribe), body = std::move(body)](
                                  Graph& graph, const std::string& id) {
    std::function<void()> invalidate;
    auto slot = std::static_pointer_cast<Kept>(detail::stateSlot(
        graph, id, [] { return std::static_pointer_cast<void>(std::make_shared<Kept>()); },
        invalidate));
    if (!slot->subscribed) {
      slot->subscribed = true;
      slot->subscriptions = subscribe(invalidate);
    }
    return body();
  });
}

}  // namespace ui
