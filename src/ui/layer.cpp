/*
 * Samples animations over a layer's stored properties and tracks when groups of them end. Key path
 * strings join the parts: an animation yields a variant value for a moment, and LayerState writes
 * it into a copy of the model, which stays as it was. Adding an animation fills its missing ends,
 * counts it in the open transaction's group and its outer groups, and posts a task for its end
 * time. That task, a removal or the layer's destruction lowers the counts again. A group's
 * completion goes out when it is committed and its count is zero, whichever comes last.
 */
#include "ui/layer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/scheduler.h"
#include "base/time.h"

namespace ui {

// With the clock standing at 0, an animation added with the default begin time stays at its first
// moment, and no scheduled end will take it away.
double currentMediaTime() {
  return base::Scheduler::isInstalled() ? base::mediaTime() : 0.0;
}

// --- Values ---

namespace {
// `t` is not clamped, so a curve or spring that passes 1 overshoots the target: from 0 to 100 at
// 1.1 gives 110.
double lerp(double a, double b, double t) {
  return a + (b - a) * t;
}
}  // namespace

AnimValue interpolate(const AnimValue& a, const AnimValue& b, double t) {
  if (a.index() != b.index()) return t < 0.5 ? a : b;
  return std::visit(
      [&](const auto& x) -> AnimValue {
        using T = std::decay_t<decltype(x)>;
        const T& y = std::get<T>(b);
        if constexpr (std::is_same_v<T, double>) {
          return lerp(x, y, t);
        } else if constexpr (std::is_same_v<T, base::Point>) {
          return base::Point{lerp(x.x, y.x, t), lerp(x.y, y.y, t)};
        } else if constexpr (std::is_same_v<T, base::Size>) {
          return base::Size{lerp(x.width, y.width, t), lerp(x.height, y.height, t)};
        } else if constexpr (std::is_same_v<T, base::Rect>) {
          return base::Rect(lerp(x.origin.x, y.origin.x, t), lerp(x.origin.y, y.origin.y, t),
                            lerp(x.size.width, y.size.width, t),
                            lerp(x.size.height, y.size.height, t));
        } else if constexpr (std::is_same_v<T, Transform>) {
          return Transform{lerp(x.translateX, y.translateX, t), lerp(x.translateY, y.translateY, t),
                           lerp(x.scaleX, y.scaleX, t), lerp(x.scaleY, y.scaleY, t),
                           lerp(x.rotation, y.rotation, t)};
        } else {
          // Color is the one alternative left here. A type added to AnimValue would land in this
          // branch too, and needs its own case unless `mix` takes it.
          return mix(x, y, t);
        }
      },
      a);
}

Filter blurFilter(double radius) {
  return Filter{"blur", "gaussianBlur", radius};
}

// --- Key paths ---

base::Rect LayerState::frame() const {
  // `position` is where the anchor point sits, so the origin is found by stepping back from it.
  // Position (100, 100), anchor (0.5, 0.5) and a 40 by 20 size give origin (80, 90). The bounds'
  // own origin plays no part.
  return {position.x - anchorPoint.x * bounds.size.width,
          position.y - anchorPoint.y * bounds.size.height, bounds.size.width, bounds.size.height};
}

std::optional<base::Rect> LayerState::pictureFrame() const {
  const Transform& t = transform;
  if (!contents || contentsGravity != ContentsGravity::resize || t.rotation != 0 || t.scaleX <= 0 ||
      t.scaleY <= 0 || shadow.opacity > 0 || !filters.empty() || !backgroundColor.isClear() ||
      borderWidth > 0)
    return std::nullopt;
  // The size is scaled before the anchor offset is taken, because scaling happens around the
  // anchor. Position (100, 100), a centred anchor, size 40 by 20 and scale 2 give an 80 by 40
  // rectangle at (60, 80).
  const double w = bounds.width() * t.scaleX, h = bounds.height() * t.scaleY;
  return base::Rect{position.x + t.translateX - anchorPoint.x * w,
                    position.y + t.translateY - anchorPoint.y * h, w, h};
}

std::string_view Filter::radiusKey() const {
  return type == "backdropBlur" ? "inputBlurRadius" : "inputRadius";
}

namespace {
constexpr std::string_view kFilters = "filters.";

// The filter a "filters.<name>.<input>" key path reaches: the one of that
// name whose radius goes by that input key.
template <class Filters>
auto* filterAt(Filters& filters, std::string_view keyPath) {
  // The pointer type follows the container's constness, so one template serves both the const
  // `value` and the mutating `setValue`.
  decltype(&filters.front()) found = nullptr;
  if (!keyPath.starts_with(kFilters)) return found;
  keyPath.remove_prefix(kFilters.size());
  // The name ends at the first dot: "filters.blur.inputRadius" splits into "blur" and
  // "inputRadius". A filter whose name has a dot in it therefore cannot be reached, and of two
  // matching filters the first wins.
  const std::size_t dot = keyPath.find('.');
  if (dot == std::string_view::npos) return found;
  const std::string_view name = keyPath.substr(0, dot), input = keyPath.substr(dot + 1);
  for (auto& f : filters)
    if (f.name == name && f.radiusKey() == input) return found = &f;
  return found;
}

template <class T>
const T* as(const AnimValue& v) {
  return std::get_if<T>(&v);
}
}  // namespace

std::optional<AnimValue> LayerState::value(std::string_view k) const {
  if (k == "position") return position;
  if (k == "position.x") return position.x;
  if (k == "position.y") return position.y;
  if (k == "bounds") return bounds;
  if (k == "bounds.size") return bounds.size;
  if (k == "bounds.size.width") return bounds.size.width;
  if (k == "bounds.size.height") return bounds.size.height;
  if (k == "anchorPoint") return anchorPoint;
  if (k == "transform") return transform;
  // The translation travels as a Size, not a Point. An animation of this path has to supply Size
  // values, or `setValue` refuses them.
  if (k == "transform.translation") return base::Size{transform.translateX, transform.translateY};
  if (k == "transform.translation.x") return transform.translateX;
  if (k == "transform.translation.y") return transform.translateY;
  // Reading the plain scale reports the x factor alone, while writing it sets both axes, so a
  // non-uniform scale does not survive a read and write through this path.
  if (k == "transform.scale" || k == "transform.scale.x") return transform.scaleX;
  if (k == "transform.scale.y") return transform.scaleY;
  if (k == "transform.rotation" || k == "transform.rotation.z") return transform.rotation;
  if (k == "opacity") return opacity;
  if (k == "zPosition") return zPosition;
  if (k == "cornerRadius") return cornerRadius;
  if (k == "borderWidth") return borderWidth;
  if (k == "backgroundColor") return backgroundColor;
  if (k == "shadowOpacity") return shadow.opacity;
  if (k == "shadowRadius") return shadow.radius;
  if (k == "shadowOffset") return shadow.offset;
  if (const Filter* f = filterAt(filters, k)) return f->inputRadius;
  return std::nullopt;
}

// The type check comes before the assignment in each case, so a refused value leaves the state
// untouched. `Layer::presentation` relies on this: a sample of the wrong type leaves what was
// there.
bool LayerState::setValue(std::string_view k, const AnimValue& v) {
  // The comma expression assigns the field and then returns true.
  auto num = [&](double& field) {
    if (const double* d = as<double>(v)) return field = *d, true;
    return false;
  };
  if (k == "position") {
    if (const auto* p = as<base::Point>(v)) return position = *p, true;
    return false;
  }
  if (k == "position.x") return num(position.x);
  if (k == "position.y") return num(position.y);
  if (k == "bounds") {
    if (const auto* r = as<base::Rect>(v)) return bounds = *r, true;
    return false;
  }
  if (k == "bounds.size") {
    if (const auto* s = as<base::Size>(v)) return bounds.size = *s, true;
    return false;
  }
  if (k == "bounds.size.width") return num(bounds.size.width);
  if (k == "bounds.size.height") return num(bounds.size.height);
  if (k == "anchorPoint") {
    if (const auto* p = as<base::Point>(v)) return anchorPoint = *p, true;
    return false;
  }
  if (k == "transform") {
    if (const auto* t = as<Transform>(v)) return transform = *t, true;
    return false;
  }
  if (k == "transform.translation") {
    if (const auto* s = as<base::Size>(v))
      return transform.translateX = s->width, transform.translateY = s->height, true;
    return false;
  }
  if (k == "transform.translation.x") return num(transform.translateX);
  if (k == "transform.translation.y") return num(transform.translateY);
  if (k == "transform.scale") {
    if (const double* d = as<double>(v)) return transform.scaleX = transform.scaleY = *d, true;
    return false;
  }
  if (k == "transform.scale.x") return num(transform.scaleX);
  if (k == "transform.scale.y") return num(transform.scaleY);
  if (k == "transform.rotation" || k == "transform.rotation.z") return num(transform.rotation);
  if (k == "opacity") return num(opacity);
  if (k == "zPosition") return num(zPosition);
  if (k == "cornerRadius") return num(cornerRadius);
  if (k == "borderWidth") return num(borderWidth);
  if (k == "backgroundColor") {
    if (const auto* c = as<Color>(v)) return backgroundColor = *c, true;
    return false;
  }
  if (k == "shadowOpacity") return num(shadow.opacity);
  if (k == "shadowRadius") return num(shadow.radius);
  if (k == "shadowOffset") {
    if (const auto* s = as<base::Size>(v)) return shadow.offset = *s, true;
    return false;
  }
  if (Filter* f = filterAt(filters, k)) return num(f->inputRadius);
  return false;
}

// --- Animations ---

LayerAnimation BasicAnimation(std::string keyPath, std::optional<AnimValue> from,
                              std::optional<AnimValue> to, double duration, TimingFunction timing) {
  LayerAnimation a;
  a.kind = LayerAnimation::Kind::basic;
  a.keyPath = std::move(keyPath);
  a.from = std::move(from);
  a.to = std::move(to);
  a.duration = duration;
  a.timingFunction = timing;
  return a;
}

LayerAnimation SpringAnimation(std::string keyPath, std::optional<AnimValue> from,
                               std::optional<AnimValue> to, Spring spring) {
  LayerAnimation a;
  a.kind = LayerAnimation::Kind::spring;
  a.keyPath = std::move(keyPath);
  a.from = std::move(from);
  a.to = std::move(to);
  a.spring = spring;
  // The end of the animation is scheduled from `duration`, so it must be set here. A later change
  // to `spring` does not update it.
  a.duration = spring.settlingDuration();
  return a;
}

LayerAnimation KeyframeAnimation(std::string keyPath, std::vector<AnimValue> values,
                                 double duration, std::vector<double> keyTimes,
                                 std::vector<TimingFunction> timingFunctions) {
  LayerAnimation a;
  a.kind = LayerAnimation::Kind::keyframe;
  a.keyPath = std::move(keyPath);
  a.values = std::move(values);
  a.duration = duration;
  a.keyTimes = std::move(keyTimes);
  a.timingFunctions = std::move(timingFunctions);
  return a;
}

LayerAnimation QuadraticPathAnimation(base::Point p0, base::Point c, base::Point p1,
                                      double duration, TimingFunction timing) {
  // Sampled finely enough that the polyline is indistinguishable from the curve.
  constexpr int kSamples = 48;
  std::vector<AnimValue> values;
  // Both ends are included, giving 49 points. At i = 0 the weights are 1, 0, 0 and at i = 48 they
  // are 0, 0, 1, so the path starts and ends exactly on `p0` and `p1`.
  for (int i = 0; i <= kSamples; ++i) {
    const double t = static_cast<double>(i) / kSamples, u = 1 - t;
    values.push_back(base::Point{u * u * p0.x + 2 * u * t * c.x + t * t * p1.x,
                                 u * u * p0.y + 2 * u * t * c.y + t * t * p1.y});
  }
  LayerAnimation a = KeyframeAnimation("position", std::move(values), duration);
  // Set on the whole animation rather than per segment, so the easing runs once along the path
  // instead of restarting at each of the samples.
  a.timingFunction = timing;
  return a;
}

std::optional<AnimValue> LayerAnimation::valueAt(double now) const {
  double local = now - beginTime;
  if (local < 0) {
    if (fillMode != FillMode::backwards && fillMode != FillMode::both) return std::nullopt;
    local = 0;
  } else if (local >= duration) {
    if (fillMode != FillMode::forwards && fillMode != FillMode::both) return std::nullopt;
    local = duration;
  }
  // A zero duration counts as complete, which also avoids dividing by zero.
  const double fraction = duration > 0 ? local / duration : 1;
  switch (kind) {
    case Kind::basic:
      // With one end missing the other is held constant; with both missing the result is empty and
      // the property keeps its value.
      if (!from || !to) return to ? to : from;
      return interpolate(*from, *to, timingFunction(fraction));
    case Kind::spring:
      if (!from || !to) return to ? to : from;
      // A spring takes elapsed seconds, not the fraction. At the end the progress is forced to 1,
      // so a filled spring rests exactly on `to` whatever remainder the curve still has.
      return interpolate(*from, *to, local >= duration ? 1.0 : spring.value(local));
    case Kind::keyframe: {
      if (values.empty()) return std::nullopt;
      if (values.size() == 1) return values.front();
      // A whole-animation curve applies over the key times (used by paths).
      const double f = timingFunction(fraction);
      const std::size_t n = values.size();
      // Key times count only when there is one per value; otherwise spacing is even, so five
      // values fall at 0, 0.25, 0.5, 0.75 and 1. The early returns above guarantee at least two
      // values, so n - 1 is not zero.
      auto keyTime = [&](std::size_t i) {
        return keyTimes.size() == n ? keyTimes[i] : static_cast<double>(i) / (n - 1);
      };
      if (f <= keyTime(0)) return values.front();
      // Takes the first segment whose end reaches `f`. With key times 0, 0.5, 1 and f = 0.75, the
      // second segment is chosen and its own progress is (0.75 - 0.5) / 0.5 = 0.5, which its
      // timing function then shapes.
      for (std::size_t i = 0; i + 1 < n; ++i) {
        const double t0 = keyTime(i), t1 = keyTime(i + 1);
        if (f <= t1) {
          const double seg = t1 > t0 ? (f - t0) / (t1 - t0) : 1;
          const TimingFunction tf =
              i < timingFunctions.size() ? timingFunctions[i] : TimingFunction::linear();
          return interpolate(values[i], values[i + 1], tf(seg));
        }
      }
      // Reached when `f` lies past the last key time, through an overshooting curve or key times
      // that stop short of 1.
      return values.back();
    }
  }
  return std::nullopt;
}

// --- Transactions ---

struct TransactionGroup {
  // Animations not yet stopped, counting those of nested transactions, since `retain` and
  // `release` walk up the parents.
  int pending = 0;
  bool committed = false;
  bool fired = false;
  std::function<void()> completion;
  std::shared_ptr<TransactionGroup> parent;

  // Called after a commit and after each release, so the later of the two events triggers the
  // block. `fired` keeps it to one run.
  void maybeFire() {
    if (!committed || pending > 0 || fired) return;
    fired = true;
    if (!completion) return;
    // The block is moved out first, so the group no longer holds what it captured. With a
    // scheduler it is posted rather than called, so it does not run inside the commit or removal
    // that set it off.
    auto block = std::exchange(completion, nullptr);
    if (base::Scheduler::isInstalled()) {
      auto& s = base::Scheduler::current();
      s.post(s.mainThread(), std::move(block));
    } else {
      block();
    }
  }
  static void retain(const std::shared_ptr<TransactionGroup>& g) {
    for (auto* p = g.get(); p; p = p->parent.get()) ++p->pending;
  }
  static void release(const std::shared_ptr<TransactionGroup>& g) {
    // Collect first: firing may drop the last reference to a parent.
    std::vector<std::shared_ptr<TransactionGroup>> chain;
    // Innermost first, so a nested completion is posted ahead of its parent's when the same
    // animation held up both.
    for (auto p = g; p; p = p->parent) chain.push_back(p);
    for (auto& p : chain) {
      --p->pending;
      p->maybeFire();
    }
  }
};

namespace {
// The open transactions of the main thread, innermost last; like the Mac's
// per-thread transaction stack, it only lives while transactions are open.
Transaction*& innermost() {
  // Returned by reference so that the constructor and `commit` can replace the top; the rest of
  // the stack is linked through `parent_`.
  static Transaction* top = nullptr;
  return top;
}
}  // namespace

Transaction::Transaction() : group_(std::make_shared<TransactionGroup>()) {
  parent_ = innermost();
  // The groups are linked by shared ownership, because an outer group must still be there to count
  // down after its Transaction object has gone.
  if (parent_) group_->parent = parent_->group_;
  innermost() = this;
}

Transaction::~Transaction() {
  commit();
}

// Must be called before the commit to be sure of running: a commit with nothing pending marks the
// group as fired, and a block set after that stays unused.
void Transaction::setCompletionBlock(std::function<void()> block) {
  group_->completion = std::move(block);
}

void Transaction::commit() {
  if (committed_) return;
  committed_ = true;
  // Nested transactions have to be committed innermost first, since this restores the parent as
  // the current one.
  if (innermost() == this) innermost() = parent_;
  // Must precede `maybeFire`, which does nothing for an uncommitted group.
  group_->committed = true;
  group_->maybeFire();
}

Transaction* Transaction::current() {
  return innermost();
}

// --- Layer ---

Layer::~Layer() {
  // Sublayers can outlive this layer through other owners, and their back pointer is a raw one.
  // The animations' `onStop` handlers are not called on destruction; only their groups are counted
  // down.
  for (auto& s : sublayers_) s->superlayer_ = nullptr;
  // Animations that never ended still release their transactions.
  for (auto& r : animations_)
    if (const auto group = r.group.lock()) TransactionGroup::release(group);
}

// The inverse of `frame()`: it keeps the anchor point and bounds origin and solves for the
// position. Frame (80, 90, 40, 20) with a centred anchor gives position (100, 100). The transform
// is ignored.
void Layer::setFrame(base::Rect f) {
  change(model_.bounds,
         base::Rect{model_.bounds.origin.x, model_.bounds.origin.y, f.size.width, f.size.height});
  change(model_.position, base::Point{f.origin.x + model_.anchorPoint.x * f.size.width,
                                      f.origin.y + model_.anchorPoint.y * f.size.height});
}

LayerState Layer::presentation() const {
  return presentation(currentMediaTime());
}

LayerState Layer::presentation(double now) const {
  LayerState s = model_;
  // Applied in the order they were added, so of two animations on one key path the later one
  // shows.
  for (const Running& r : animations_)
    if (auto v = r.animation.valueAt(now)) s.setValue(r.animation.keyPath, *v);
  return s;
}

namespace {

// Whether `key` names a property of a layer: one that key paths reach, or
// one of the rest a Mac layer has.
bool namesProperty(std::string_view key) {
  // `value` does not answer to these names, so they are listed to make `Layer::setValue` refuse
  // them instead of keeping them as the caller's own keys.
  static constexpr std::array<std::string_view, 17> kOthers = {
      "hidden",      "contents",         "contentsGravity", "borderColor", "cornerCurve",
      "shadowColor", "masksToBounds",    "filters",         "sublayers",   "superlayer",
      "name",        "delegate",         "geometryFlipped", "frame",       "mask",
      "shadowPath",  "backgroundFilters"};
  static const LayerState kBare;
  return kBare.value(key) || std::find(kOthers.begin(), kOthers.end(), key) != kOthers.end();
}

}  // namespace

std::optional<AnimValue> Layer::value(std::string_view keyPath) const {
  if (auto v = model_.value(keyPath)) return v;
  if (auto kept = keyed_.find(keyPath); kept != keyed_.end()) return kept->second;
  return std::nullopt;
}

bool Layer::setValue(std::string_view keyPath, const AnimValue& v) {
  if (keyPath.empty() || keyPath.find('.') != std::string_view::npos || namesProperty(keyPath)) {
    // Raised even if the model then refuses the value or already holds it. That keeps the promise
    // of `revision()`, which says only what equal counts mean.
    ++revision_;
    return model_.setValue(keyPath, v);
  }
  // A key of the caller's own: kept, and nothing drawn changes.
  keyed_.insert_or_assign(std::string(keyPath), v);
  return true;
}

std::optional<AnimValue> Layer::presentationValue(std::string_view keyPath) const {
  if (auto v = presentation().value(keyPath)) return v;
  if (auto kept = keyed_.find(keyPath); kept != keyed_.end()) return kept->second;
  return std::nullopt;
}

void Layer::add(LayerAnimation a, const std::string& key) {
  const double now = currentMediaTime();
  // The same `now` serves as begin time and as sampling time for `from`, so the start matches what
  // is drawn at that moment.
  if (a.beginTime == 0) a.beginTime = now;
  if (a.kind != LayerAnimation::Kind::keyframe) {
    // Must be read before `removeAnimation` below, while the animation being replaced still
    // counts. If the model is 100 and the old animation shows 40, the new one starts at 40; read
    // afterwards, it would start at 100. With nothing running on the path, this is simply the
    // model value.
    if (!a.from) a.from = presentation(now).value(a.keyPath);
    if (!a.to) a.to = model_.value(a.keyPath);
  }
  removeAnimation(key);
  // The id tells an animation from a later one under the same key, so the scheduled end of a
  // replaced animation finds nothing to finish.
  Running r{nextAnimation_++, key, std::move(a), {}, nullptr};
  std::shared_ptr<TransactionGroup> group;
  if (Transaction* tx = Transaction::current()) {
    group = tx->group_;
    TransactionGroup::retain(group);
    r.group = group;
  }
  const std::uint64_t id = r.id;
  // Id and end are read before `r` is moved away. The delay below is the distance from now, not
  // the duration: begin 12, duration 0.5 and now 10 give 2.5 seconds. An end already past gives 0.
  const double end = r.animation.endTime();
  const bool scheduled = base::Scheduler::isInstalled();
  if (!scheduled) r.keptGroup = group;
  animations_.push_back(std::move(r));
  ++revision_;
  if (scheduled) {
    auto& s = base::Scheduler::current();
    // Held weakly, so a pending end does not prolong the layer's life.
    std::weak_ptr<Layer> weak = weak_from_this();
    // The end keeps the transaction: dropped unrun with the scheduler, it
    // lets the completion go, which the layer alone would keep for good.
    s.post(
        s.mainThread(),
        [weak, id, group = std::move(group)] {
          if (auto self = weak.lock()) self->finish(id);
        },
        base::Seconds(std::max(0.0, end - now)));
  }
}

void Layer::stop(Running& r, bool finished) {
  // Locked before `keptGroup` is reset, which may be the last owner. The handler runs before the
  // release, so `onStop` comes ahead of any completion. Callers pass a Running that is no longer
  // in `animations_`, because the handler may add or remove animations and move the elements.
  const auto group = r.group.lock();
  r.group.reset();
  r.keptGroup.reset();
  if (r.animation.onStop) r.animation.onStop(finished);
  if (group) TransactionGroup::release(group);
}

void Layer::finish(std::uint64_t id) {
  auto it = std::find_if(animations_.begin(), animations_.end(),
                         [id](const Running& r) { return r.id == id; });
  // Already removed or replaced, and thus already stopped.
  if (it == animations_.end()) return;
  if (it->animation.removedOnCompletion) {
    Running r = std::move(*it);
    animations_.erase(it);
    ++revision_;
    stop(r, true);
  } else {
    // Kept (it may fill forwards) but done: its transaction may complete.
    Running done{it->id, it->key, it->animation, std::exchange(it->group, {}),
                 std::move(it->keptGroup)};
    // The entry that stays loses its handler and group to `done`, so removing it later neither
    // calls `onStop` again nor releases the group twice.
    done.animation.onStop = std::exchange(it->animation.onStop, nullptr);
    stop(done, true);
  }
}

// The model is not touched, so the property shows its model value again unless another animation
// drives it. An unknown key changes nothing.
void Layer::removeAnimation(const std::string& key) {
  auto it = std::find_if(animations_.begin(), animations_.end(),
                         [&](const Running& r) { return r.key == key; });
  if (it == animations_.end()) return;
  Running r = std::move(*it);
  animations_.erase(it);
  ++revision_;
  stop(r, false);
}

void Layer::removeAllAnimations() {
  // The list is emptied before any handler runs, so animations that a handler adds are kept and
  // not stopped by this loop.
  auto all = std::move(animations_);
  animations_.clear();
  ++revision_;
  for (auto& r : all) stop(r, false);
}

// The pointer goes into `animations_`, so it is good only until animations are next added or
// removed.
const LayerAnimation* Layer::animation(const std::string& key) const {
  for (const Running& r : animations_)
    if (r.key == key) return &r.animation;
  return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
  std::vector<std::string> keys;
  for (const Running& r : animations_) keys.push_back(r.key);
  return keys;
}

void Layer::addSublayer(std::shared_ptr<Layer> layer) {
  insertSublayer(std::move(layer), sublayers_.size());
}

void Layer::insertSublayer(std::shared_ptr<Layer> layer, std::size_t index) {
  if (!layer || layer.get() == this) return;
  // Detaching first keeps a layer in one parent at a time. It also clears `superlayer_`, so the
  // new parent has to be set afterwards.
  layer->removeFromSuperlayer();
  layer->superlayer_ = this;
  // The index applies after the removal, which may have shortened this same list. Adding A again
  // to A, B, C asks for index 3, is clamped to 2 and leaves B, C, A.
  index = std::min(index, sublayers_.size());
  sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), std::move(layer));
  ++revision_;
}

void Layer::removeFromSuperlayer() {
  if (!superlayer_) return;
  auto& siblings = superlayer_->sublayers_;
  ++superlayer_->revision_;
  superlayer_ = nullptr;
  // Keeps the layer alive through the erase, which may drop the last other reference to it.
  auto self = shared_from_this();
  siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
}

}  // namespace ui
