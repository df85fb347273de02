/*
 * Measures how well texts and symbols stand out by walking a window's native views, then the node
 * tree of each hosting view. Opacity is multiplied and the clip narrowed on the way down, and each
 * ink node still in sight is turned into a rectangle of the picture. The pixels there are
 * averaged, the ink is laid over that mean, and the two are compared by contrast ratio. The
 * picture must have been drawn while the ink was hidden, or the ink would be part of its own
 * background.
 */
#include "ui/ink.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "ui/backing_store.h"
#include "ui/hosting_view.h"
#include "ui/kit_internal.h"
#include "ui/outline.h"
#include "ui/window.h"

namespace ui {

namespace {

double linear(double c) {
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so white gives 1 and black 0, and their contrast is 1.05 / 0.05 = 21.
double luminance(const Color& c) {
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// Every hosting view in the window's view tree, with the opacity the views
// around it draw it at.
void forEachHosting(const Window& window,
                    const std::function<void(const HostingView&, double opacity)>& f) {
  const auto& content = window.contentView();
  if (!content) return;
  std::function<void(const NativeView&, double)> walk = [&](const NativeView& v, double opacity) {
    // Ends the whole branch, so views inside a hidden one are not visited either.
    if (v.isHidden()) return;
    opacity *= v.alphaValue();
    if (const auto* hosting = dynamic_cast<const HostingView*>(&v)) f(*hosting, opacity);
    for (const auto& s : v.subviews()) walk(*s, opacity);
  };
  walk(*content, window.alphaValue());
}

// The straight mean colour of the picture's pixels within `r` (points).
std::optional<Color> meanColor(const Bitmap& picture, const base::Rect& r) {
  if (!isFiniteRect(r)) return std::nullopt;
  const double s = picture.scale();
  // Held to the picture before they are whole numbers: `r` may lie far past it.
  const double w = picture.pixelWidth(), h = picture.pixelHeight();
  // Rounded outwards, so partly covered pixels count: at scale 2, 10.3 to 12.1 points takes in
  // pixels 20 up to but not including 25.
  const int x0 = static_cast<int>(std::clamp(std::floor(r.minX() * s), 0.0, w));
  const int y0 = static_cast<int>(std::clamp(std::floor(r.minY() * s), 0.0, h));
  const int x1 = static_cast<int>(std::clamp(std::ceil(r.maxX() * s), 0.0, w));
  const int y1 = static_cast<int>(std::clamp(std::ceil(r.maxY() * s), 0.0, h));
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  double red = 0, green = 0, blue = 0, alpha = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Color c = picture.pixel(x, y);
      // Weighted by alpha, so clear pixels lend no colour: one opaque red and one clear pixel give
      // pure red at alpha 0.5.
      red += c.r * c.a, green += c.g * c.a, blue += c.b * c.a, alpha += c.a;
    }
  const double n = static_cast<double>(x1 - x0) * (y1 - y0);
  if (alpha <= 0) return Color::clear();
  return Color{red / alpha, green / alpha, blue / alpha, alpha / n};
}

// Holds only references, so it must not outlive the call that makes it.
struct Sampler {
  const HostingView& hosting;
  const Bitmap& beneath;
  const base::Rect& pictured;
  std::vector<InkSample>& out;

  void visit(const Node& n, double opacity, base::Rect clip) const {
    if (n.element->isHidden() || n.env.disabled) return;
    if (auto o = n.element->opacityEffect()) opacity *= *o;
    if (opacity <= 0.01) return;
    const std::string kind = n.element->kind();
    // Narrowed before the node itself is sampled, and passed by value, so siblings keep their own
    // clip.
    if (kind == "ScrollView" || kind == "Clip") clip = clip.intersection(n.frame);
    if (clip.isEmpty()) return;
    if (n.element->isInk()) sample(n, kind, opacity, clip);
    for (const Node& c : n.children) visit(c, opacity, clip);
  }

  void sample(const Node& n, const std::string& kind, double opacity,
              const base::Rect& clip) const {
    const base::Rect shown = n.frame.intersection(clip);
    // The first four parameters are read as red, green, blue and alpha; a node with fewer is
    // passed over.
    if (shown.isEmpty() || n.params.count < 4) return;
    const base::Rect screen = hosting.convertToScreen(shown);
    // Turns the y axis over: with the picture's top at 900 and the text's top at 700 on screen,
    // the text lies 200 points down.
    const base::Rect at{screen.minX() - pictured.minX(), pictured.maxY() - screen.maxY(),
                        screen.width(), screen.height()};
    const auto& v = n.params.v;
    if (auto s = inkSample(kind, n.element->content() ? *n.element->content() : std::string(), at,
                           Color{v[0], v[1], v[2], v[3] * opacity}, beneath))
      out.push_back(std::move(*s));
  }
};

}  // namespace

double contrastRatio(const Color& a, const Color& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::optional<InkSample> inkSample(std::string kind, std::string content, const base::Rect& at,
                                   const Color& ink, const Bitmap& beneath) {
  const std::optional<Color> under = meanColor(beneath, at);
  if (!under) return std::nullopt;
  return InkSample{std::move(kind),
                   std::move(content),
                   at,
                   ink,
                   *under,
                   contrastRatio(mix(*under, ink.withAlpha(1), ink.a), *under)};
}

void setInkHidden(const Window& window, bool hidden) {
  forEachHosting(window, [hidden](const HostingView& h, double) { h.setHidesInk(hidden); });
  // Needed after either change, since a picture kept from before would still show the ink in its
  // former state.
  window.backingStore().forget();
}

std::vector<InkSample> inkSamples(const Window& window, const Bitmap& beneath,
                                  const base::Rect& pictured) {
  std::vector<InkSample> out;
  if (!window.isVisible() || !beneath) return out;
  forEachHosting(window, [&](const HostingView& hosting, double opacity) {
    const Node* root = hosting.rootNode();
    if (!root || opacity <= 0.01) return;
    // Starts from the hosting view's bounds, so nodes lying wholly outside it are dropped.
    Sampler{hosting, beneath, pictured, out}.visit(*root, opacity, hosting.bounds());
  });
  return out;
}

}  // namespace ui
