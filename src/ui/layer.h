#pragma once
// Layers, as the program animates them: a tree of rectangles with position,
// bounds, anchor point, transform, opacity, contents, filters, shadow, corner
// radius and z position. Every property has a model value (what was set) and
// a presentation value (what is drawn now): animations added under a key
// change only the latter, sampled on the scheduler's media clock, so a slide
// or a card that is turned around mid-flight starts from where it is drawn.
//
//   {
//     ui::Transaction tx;
//     tx.setDisableActions(true);
//     tx.setCompletionBlock([&] { done(); });
//     layer->setTransform(ui::Transform::translation(0, -72));
//     layer->add(ui::BasicAnimation("transform", from, to, 0.22, curve), "slide");
//   }  // commits; done() runs once the slide has finished or was removed
//
// Layer coordinates are y-up like the Mac's unless `geometryFlipped` is set,
// which flips the sublayers' geometry (as a flipped view's layer does).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/geometry.h"
#include "ui/bitmap.h"
#include "ui/color.h"
#include "ui/timing.h"

typedef struct _cairo cairo_t;

namespace ui {

// A 2D transform kept by components, so that key paths such as
// "transform.translation.y" and "transform.scale" address them directly.
// Applied as translate · rotate · scale around the layer's anchor point.
struct Transform {
  double translateX = 0, translateY = 0;
  double scaleX = 1, scaleY = 1;
  double rotation = 0;  // radians, counter-clockwise in y-up space

  static Transform identity() { return {}; }
  static Transform translation(double x, double y) { return {x, y, 1, 1, 0}; }
  static Transform scale(double sx, double sy) { return {0, 0, sx, sy, 0}; }
  static Transform scale(double s) { return scale(s, s); }
  static Transform rotationBy(double radians) { return {0, 0, 1, 1, radians}; }
  bool isIdentity() const { return *this == Transform{}; }
  friend bool operator==(const Transform&, const Transform&) = default;
};

// What an animation moves: one of the property types.
using AnimValue = std::variant<double, base::Point, base::Size, base::Rect, Transform, Color>;
AnimValue interpolate(const AnimValue& a, const AnimValue& b, double t);

enum class FillMode { removed, forwards, backwards, both };
enum class ContentsGravity { resize, resizeAspect, resizeAspectFill, center, top, bottom };
enum class CornerCurve { circular, continuous };

struct Filter {
  std::string name;  // what key paths call it: "filters.<name>.<radius key>"
  std::string type = "gaussianBlur";
  // The radius, under the input key its type gives it (`radiusKey`).
  double inputRadius = 0;
  // A Gaussian blur calls its radius "inputRadius"; the backdrop blur behind
  // glass calls it "inputBlurRadius".
  std::string_view radiusKey() const;
  friend bool operator==(const Filter&, const Filter&) = default;
};

// A Gaussian blur filter named "blur" (reachable as "filters.blur.inputRadius").
Filter blurFilter(double radius);

struct LayerShadow {
  Color color = Color::black();
  double opacity = 0;
  double radius = 3;
  base::Size offset{0, -3};
  friend bool operator==(const LayerShadow&, const LayerShadow&) = default;
};

// Every animatable and drawn property of a layer.
struct LayerState {
  base::Point position;
  base::Rect bounds;
  base::Point anchorPoint{0.5, 0.5};
  Transform transform;
  double opacity = 1;
  bool hidden = false;
  double zPosition = 0;
  Bitmap contents;
  ContentsGravity contentsGravity = ContentsGravity::resize;
  Color backgroundColor = Color::clear();
  Color borderColor = Color::black();
  double borderWidth = 0;
  double cornerRadius = 0;
  CornerCurve cornerCurve = CornerCurve::circular;
  bool masksToBounds = false;
  LayerShadow shadow;
  std::vector<Filter> filters;

  // The frame in the superlayer's space (untransformed).
  base::Rect frame() const;
  // Where a layer that shows its contents stretched over its bounds and
  // nothing else, scaled and moved without rotation, puts that picture (in
  // its superlayer's space): such a layer can be placed as a picture. None
  // for a layer drawn otherwise.
  std::optional<base::Rect> pictureFrame() const;
  std::optional<AnimValue> value(std::string_view keyPath) const;
  // False when the key path is unknown or the value has the wrong type.
  bool setValue(std::string_view keyPath, const AnimValue& value);
};

// A basic, spring, keyframe or path animation of one key path.
struct LayerAnimation {
  enum class Kind { basic, spring, keyframe };
  Kind kind = Kind::basic;
  std::string keyPath;
  // Absolute media time; 0 means "when added".
  double beginTime = 0;
  double duration = 0.25;
  FillMode fillMode = FillMode::removed;
  TimingFunction timingFunction = TimingFunction::linear();
  bool removedOnCompletion = true;
  // Basic and spring: an absent `from` starts at the presentation value when
  // added, an absent `to` ends at the model value.
  std::optional<AnimValue> from, to;
  Spring spring;
  // Keyframes: values at key times (fractions of the duration; evenly spaced
  // when empty), with one timing function per segment (linear when empty).
  std::vector<AnimValue> values;
  std::vector<double> keyTimes;
  std::vector<TimingFunction> timingFunctions;
  // Called once when the animation finishes (true) or is removed early (false).
  std::function<void(bool finished)> onStop;

  // The value at media time `now`, or nullopt when the animation does not
  // apply then (before its start without backwards fill, or after its end
  // without forwards fill).
  std::optional<AnimValue> valueAt(double now) const;
  double endTime() const { return beginTime + duration; }
};

LayerAnimation BasicAnimation(std::string keyPath, std::optional<AnimValue> from,
                              std::optional<AnimValue> to, double duration,
                              TimingFunction timing = TimingFunction::linear());
// Duration defaults to the spring's settling duration.
LayerAnimation SpringAnimation(std::string keyPath, std::optional<AnimValue> from,
                               std::optional<AnimValue> to, Spring spring);
LayerAnimation KeyframeAnimation(std::string keyPath, std::vector<AnimValue> values,
                                 double duration, std::vector<double> keyTimes = {},
                                 std::vector<TimingFunction> timingFunctions = {});
// A quadratic path (start, control, end) for "position", as a keyframe
// animation sampled along the curve.
LayerAnimation QuadraticPathAnimation(base::Point start, base::Point control, base::Point end,
                                      double duration,
                                      TimingFunction timing = TimingFunction::linear());

class Layer;

// Draws a layer's own content (a view's drawing) in the layer's local space.
class LayerDelegate {
 public:
  virtual ~LayerDelegate() = default;
  virtual void drawLayer(const Layer& layer, cairo_t* cr) const = 0;
  // False for a delegate that never draws: a layer with nothing else to show
  // (no sublayers, contents, fill or border) is then not visited at all.
  virtual bool drawsContent() const { return true; }
  // True for a sublayer that the delegate's own drawing puts down at its
  // place among what it draws (a view that declarative content places): the
  // walk over the sublayers after that drawing leaves it out.
  virtual bool drawsSublayer(const Layer& /*sublayer*/) const { return false; }
};

class Layer : public std::enable_shared_from_this<Layer> {
 public:
  static std::shared_ptr<Layer> make() { return std::shared_ptr<Layer>(new Layer()); }
  ~Layer();
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  // --- Model values ---
  const LayerState& model() const { return model_; }
  base::Point position() const { return model_.position; }
  void setPosition(base::Point p) { change(model_.position, p); }
  base::Rect bounds() const { return model_.bounds; }
  void setBounds(base::Rect r) { change(model_.bounds, r); }
  base::Point anchorPoint() const { return model_.anchorPoint; }
  void setAnchorPoint(base::Point p) { change(model_.anchorPoint, p); }
  base::Rect frame() const { return model_.frame(); }
  void setFrame(base::Rect frame);
  const Transform& transform() const { return model_.transform; }
  void setTransform(Transform t) { change(model_.transform, t); }
  double opacity() const { return model_.opacity; }
  void setOpacity(double o) { change(model_.opacity, o); }
  bool isHidden() const { return model_.hidden; }
  void setHidden(bool h) { change(model_.hidden, h); }
  double zPosition() const { return model_.zPosition; }
  void setZPosition(double z) { change(model_.zPosition, z); }
  const Bitmap& contents() const { return model_.contents; }
  void setContents(Bitmap b) {
    model_.contents = std::move(b);
    ++revision_;
  }
  void setContentsGravity(ContentsGravity g) { change(model_.contentsGravity, g); }
  void setBackgroundColor(Color c) { change(model_.backgroundColor, c); }
  void setBorder(Color c, double width) {
    change(model_.borderColor, c);
    change(model_.borderWidth, width);
  }
  double cornerRadius() const { return model_.cornerRadius; }
  void setCornerRadius(double r) { change(model_.cornerRadius, r); }
  void setCornerCurve(CornerCurve c) { change(model_.cornerCurve, c); }
  void setMasksToBounds(bool m) { change(model_.masksToBounds, m); }
  void setShadow(LayerShadow s) { change(model_.shadow, s); }
  const std::vector<Filter>& filters() const { return model_.filters; }
  void setFilters(std::vector<Filter> f) {
    model_.filters = std::move(f);
    ++revision_;
  }
  bool isGeometryFlipped() const { return geometryFlipped_; }
  void setGeometryFlipped(bool f) { change(geometryFlipped_, f); }
  // A property by key path, or a value kept under a key of the caller's own:
  // like the Mac's layers, a layer keeps any value set under a key (one
  // component) that names none of its properties. Such values draw nothing.
  std::optional<AnimValue> value(std::string_view keyPath) const;
  bool setValue(std::string_view keyPath, const AnimValue& v);

  // Counts the changes to what the layer draws from: its model, geometry
  // flip, delegate, animations and sublayers (not the sublayers' own). Equal
  // counts of the same layer with no animations mean the same look, so
  // whoever keeps a look of it need not take it again.
  std::uint64_t revision() const { return revision_; }

  // --- Presentation ---
  // The model with every animation applied at the current media time.
  LayerState presentation() const;
  LayerState presentation(double mediaTime) const;
  // Whether animations are added (while none are, the presentation is the
  // model).
  bool hasAnimations() const { return !animations_.empty(); }
  std::optional<AnimValue> presentationValue(std::string_view keyPath) const;

  // --- Animations ---
  // Adds (or replaces) the animation under `key`. The animation belongs to the
  // innermost open transaction, whose completion waits for it.
  void add(LayerAnimation animation, const std::string& key);
  void removeAnimation(const std::string& key);
  void removeAllAnimations();
  const LayerAnimation* animation(const std::string& key) const;
  std::vector<std::string> animationKeys() const;

  // --- Tree ---
  void addSublayer(std::shared_ptr<Layer> layer);
  void insertSublayer(std::shared_ptr<Layer> layer, std::size_t index);
  void removeFromSuperlayer();
  const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
  Layer* superlayer() const { return superlayer_; }

  // --- Drawing ---
  void setDelegate(const LayerDelegate* delegate) { change(delegate_, delegate); }
  const LayerDelegate* delegate() const { return delegate_; }

  // A name for dumps and tests.
  std::string name;

 private:
  Layer() = default;
  struct Running {
    std::uint64_t id;
    std::string key;
    LayerAnimation animation;
    // The transaction the animation belongs to. The layer only points at
    // it: the animation's scheduled end keeps it, and with it its
    // completion, which may well hold this layer.
    std::weak_ptr<struct TransactionGroup> group;
    // Without a scheduler no end is scheduled: the layer keeps the group.
    std::shared_ptr<TransactionGroup> keptGroup;
  };
  void finish(std::uint64_t id);
  void stop(Running& r, bool finished);
  // Null rectangles compare equal whatever they hold; a look takes what
  // they hold.
  static bool same(const base::Rect& a, const base::Rect& b) {
    return a.origin == b.origin && a.size == b.size;
  }
  template <class T>
  static bool same(const T& a, const T& b) {
    return a == b;
  }
  template <class T>
  void change(T& field, const T& value) {
    if (same(field, value)) return;
    field = value;
    ++revision_;
  }

  LayerState model_;
  bool geometryFlipped_ = false;
  std::vector<Running> animations_;
  std::vector<std::shared_ptr<Layer>> sublayers_;
  Layer* superlayer_ = nullptr;
  const LayerDelegate* delegate_ = nullptr;
  std::map<std::string, AnimValue, std::less<>> keyed_;
  std::uint64_t nextAnimation_ = 1;
  std::uint64_t revision_ = 0;
};

// A batch of layer changes, begun on construction and committed by commit()
// or the destructor. Transactions nest; a completion block runs on the main
// thread once every animation added inside (nested ones included) has
// finished or been removed, or right after the commit when there was none.
// The block is kept by the transaction and the scheduled ends of its
// animations, never by the layers, and let go once it has run or can no
// longer run (the scheduler went first), so it may hold what it animates.
// Layers here have no implicit animations; `disableActions` is kept so code
// reads as it does on the Mac.
class Transaction {
 public:
  Transaction();
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void setDisableActions(bool disable) { disableActions_ = disable; }
  bool disableActions() const { return disableActions_; }
  void setAnimationDuration(double d) { animationDuration_ = d; }
  double animationDuration() const { return animationDuration_; }
  void setCompletionBlock(std::function<void()> block);
  void commit();

  // The innermost open transaction, if any.
  static Transaction* current();

 private:
  friend class Layer;
  std::shared_ptr<TransactionGroup> group_;
  Transaction* parent_ = nullptr;
  bool disableActions_ = false;
  double animationDuration_ = 0.25;
  bool committed_ = false;
};

// Media time, or 0 when no scheduler is installed (layout-only tests).
double currentMediaTime();

}  // namespace ui
