#include "ui/native_view.h"

#include <algorithm>
#include <functional>

#include "platform/application.h"
#include "platform/platform.h"
#include "ui/window.h"

namespace ui {

NativeView::NativeView(base::Rect frame) : frame_(frame), layer_(Layer::make()) {
  layer_->setAnchorPoint({0, 0});
  layer_->setDelegate(this);
  syncLayer();
}

NativeView::~NativeView() {
  layer_->setDelegate(nullptr);
  for (auto& v : subviews_) v->superview_ = nullptr;
}

void NativeView::syncLayer() {
  layer_->setPosition(frame_.origin);
  layer_->setBounds({0, 0, frame_.size.width, frame_.size.height});
  layer_->setHidden(hidden_);
  layer_->setGeometryFlipped(isFlipped() != (superview_ ? superview_->isFlipped() : false));
}

void NativeView::setFrame(base::Rect frame) {
  const base::Size old = frame_.size;
  if (window_ && frame != frame_) window_->noteViewGeometryChange();
  frame_ = frame;
  syncLayer();
  if (old != frame.size) {
    needsLayout_ = true;
    resizeSubviews(old);
  }
}

void NativeView::resizeSubviews(base::Size old) {
  const double dw = frame_.size.width - old.width, dh = frame_.size.height - old.height;
  for (auto& v : subviews_) {
    const unsigned m = v->autoresizingMask_;
    if (m == Autoresizing::none) continue;
    base::Rect f = v->frame_;
    auto share = [](double delta, bool a, bool b, bool c, double& pos, double& len) {
      const int parts = int(a) + int(b) + int(c);
      if (parts == 0) return;
      const double each = delta / parts;
      if (a) pos += each;
      if (b) len += each;
    };
    share(dw, m & Autoresizing::minXMargin, m & Autoresizing::widthSizable,
          m & Autoresizing::maxXMargin, f.origin.x, f.size.width);
    // In a flipped view the top margin is the one at the minimum y.
    const bool bottomFlexible =
        isFlipped() ? (m & Autoresizing::maxYMargin) : (m & Autoresizing::minYMargin);
    const bool topFlexible =
        isFlipped() ? (m & Autoresizing::minYMargin) : (m & Autoresizing::maxYMargin);
    share(dh, bottomFlexible, m & Autoresizing::heightSizable, topFlexible, f.origin.y,
          f.size.height);
    v->setFrame(f);
  }
}

void NativeView::setHidden(bool hidden) {
  if (window_ && hidden != hidden_) window_->noteViewGeometryChange();
  hidden_ = hidden;
  layer_->setHidden(hidden);
}

void NativeView::setClipInSuperview(std::optional<base::Rect> clip) {
  if (clip == clip_) return;
  if (window_) window_->noteViewGeometryChange();
  clip_ = clip;
}

bool NativeView::isHiddenOrHasHiddenAncestor() const {
  for (const NativeView* v = this; v; v = v->superview_)
    if (v->hidden_) return true;
  return false;
}

void NativeView::addSubview(std::shared_ptr<NativeView> view) {
  addSubview(std::move(view), Place::above, nullptr);
}

void NativeView::addSubview(std::shared_ptr<NativeView> view, Place place,
                            const NativeView* relativeTo) {
  if (!view || view.get() == this) return;
  if (view->superview_ == this) {
    // Re-adding moves it to the new place.
    subviews_.erase(std::remove(subviews_.begin(), subviews_.end(), view), subviews_.end());
    view->layer_->removeFromSuperlayer();
  } else {
    view->removeFromSuperview();
  }
  auto it = subviews_.end();
  if (relativeTo) {
    it = std::find_if(subviews_.begin(), subviews_.end(),
                      [&](const auto& v) { return v.get() == relativeTo; });
    if (it != subviews_.end() && place == Place::above) ++it;
  } else if (place == Place::below) {
    it = subviews_.begin();
  }
  const auto index = static_cast<std::size_t>(it - subviews_.begin());
  subviews_.insert(it, view);
  view->superview_ = this;
  // Sublayers follow the subviews, after any extra sublayers of our own.
  std::size_t layerIndex = layer_->sublayers().size();
  if (index + 1 < subviews_.size()) {
    const auto& next = subviews_[index + 1]->layer_;
    const auto& subs = layer_->sublayers();
    auto found = std::find(subs.begin(), subs.end(), next);
    if (found != subs.end()) layerIndex = static_cast<std::size_t>(found - subs.begin());
  }
  layer_->insertSublayer(view->layer_, layerIndex);
  view->syncLayer();
  if (view->window_ != window_) view->setWindow(window_);
}

void NativeView::removeFromSuperview() {
  if (!superview_) return;
  auto self = shared_from_this();
  if (window_) setWindow(nullptr);
  auto& siblings = superview_->subviews_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
  superview_ = nullptr;
  layer_->removeFromSuperlayer();
  syncLayer();
}

void NativeView::setWindow(Window* window) {
  if (window_) window_->noteViewGeometryChange();
  if (window) window->noteViewGeometryChange();
  std::function<void(NativeView&)> will = [&](NativeView& v) {
    v.viewWillMoveToWindow(window);
    for (auto& s : v.subviews_) will(*s);
  };
  will(*this);
  std::function<void(NativeView&)> assign = [&](NativeView& v) {
    v.window_ = window;
    for (auto& s : v.subviews_) assign(*s);
  };
  assign(*this);
  std::function<void(NativeView&)> did = [&](NativeView& v) {
    v.viewDidMoveToWindow();
    for (auto& s : v.subviews_) did(*s);
  };
  did(*this);
}

void NativeView::layoutSubtreeIfNeeded() {
  if (needsLayout_) {
    needsLayout_ = false;
    layout();
  }
  for (auto& v : subviews_) v->layoutSubtreeIfNeeded();
}

// --- Coordinates ---

namespace {
// A point of `v`'s space in its superview's space (or the window's).
base::Point toSuper(const NativeView& v, base::Point q) {
  const base::Rect f = v.frame();
  const double yUp = v.isFlipped() ? f.size.height - q.y : q.y;
  const bool superFlipped = v.superview() && v.superview()->isFlipped();
  return {f.origin.x + q.x, superFlipped ? f.origin.y + (f.size.height - yUp) : f.origin.y + yUp};
}
base::Point fromSuper(const NativeView& v, base::Point p) {
  const base::Rect f = v.frame();
  const bool superFlipped = v.superview() && v.superview()->isFlipped();
  const double yUp = superFlipped ? f.origin.y + f.size.height - p.y : p.y - f.origin.y;
  return {p.x - f.origin.x, v.isFlipped() ? f.size.height - yUp : yUp};
}
base::Rect spanning(base::Point a, base::Point b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y)};
}
}  // namespace

base::Point NativeView::convertToWindow(base::Point p) const {
  for (const NativeView* v = this; v; v = v->superview_) p = toSuper(*v, p);
  return p;
}

base::Rect NativeView::convertToWindow(const base::Rect& r) const {
  if (r.isNull()) return r;
  return spanning(convertToWindow(r.origin), convertToWindow({r.maxX(), r.maxY()}));
}

base::Point NativeView::convertFromWindow(base::Point p) const {
  std::vector<const NativeView*> chain;
  for (const NativeView* v = this; v; v = v->superview_) chain.push_back(v);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = fromSuper(**it, p);
  return p;
}

base::Rect NativeView::convertToScreen(const base::Rect& r) const {
  const base::Rect w = convertToWindow(r);
  if (!window_ || w.isNull()) return w;
  return w.offsetBy(window_->frame().minX(), window_->frame().minY());
}

base::Rect NativeView::visibleRect() const {
  base::Rect r = convertToWindow(bounds());
  for (const NativeView* v = this; v->superview_; v = v->superview_) {
    r = r.intersection(v->superview_->convertToWindow(v->superview_->bounds()));
    if (v->clip_) r = r.intersection(v->superview_->convertToWindow(*v->clip_));
  }
  if (r.isNull()) return {0, 0, 0, 0};
  return spanning(convertFromWindow(r.origin), convertFromWindow({r.maxX(), r.maxY()}));
}

// --- Events ---

NativeView* NativeView::hitTest(base::Point pointInSuperview) {
  if (hidden_ || isClippedAt(pointInSuperview)) return nullptr;
  const base::Point local = fromSuper(*this, pointInSuperview);
  if (!bounds().contains(local)) return nullptr;
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it)
    if (NativeView* hit = (*it)->hitTest(local)) return hit;
  return this;
}

std::uint64_t NativeView::addTrackingArea(base::Rect rect, unsigned options) {
  TrackingArea a;
  a.id = nextTracking_++;
  a.rect = rect;
  a.options = options;
  a.inside = (options & TrackingOptions::assumeInside) != 0;
  trackingAreas_.push_back(a);
  return a.id;
}

void NativeView::removeTrackingArea(std::uint64_t id) {
  std::erase_if(trackingAreas_, [id](const TrackingArea& a) { return a.id == id; });
}

void NativeView::removeAllTrackingAreas() {
  trackingAreas_.clear();
}

base::Rect NativeView::trackingRectInWindow(const TrackingArea& area) const {
  const base::Rect local =
      (area.options & TrackingOptions::inVisibleRect) ? visibleRect() : area.rect;
  return convertToWindow(local);
}

void NativeView::drawLayer(const Layer&, cairo_t* cr) const {
  draw(cr);
}

double NativeView::radiusBlurredBeneath() const {
  double radius = 0;
  for (const auto& v : subviews_)
    if (!v->hidden_) radius = std::max(radius, v->radiusBlurredBeneath());
  return radius;
}

ColorScheme NativeView::effectiveColorScheme() const {
  return applicationColorScheme();
}

ColorScheme NativeView::applicationColorScheme() {
  if (!platform::Platform::isInstalled()) return ColorScheme::light;
  return colorScheme(platform::Platform::current().application().effectiveAppearance());
}

}  // namespace ui
