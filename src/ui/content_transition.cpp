// Content transitions of texts and symbols: a leaf under one remembers what
// it showed at the last pass; when that changes, the leaf it replaces is
// kept and drawn going out while the new one comes in, with the time alone
// moving the drawing on (no pass runs during the change).

#include <cairo.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/element_support.h"
#include "ui/outline.h"

namespace ui {

namespace {

TextStyle textStyleOf(const Environment& env) {
  return {env.font,          env.lineLimit,          env.truncation,
          env.textAlignment, env.minimumScaleFactor, env.lineSpacing};
}

// The text's characters (UTF-8 sequences), so an ellipsis counts as one.
std::vector<std::string> characters(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    out.push_back(text.substr(i, length));
    i += length;
  }
  return out;
}

// Which characters of `from` and `to` change. Of two texts of one length,
// those that differ at their place; otherwise what lies between the common
// start and the common end.
void changedCharacters(const std::vector<std::string>& from, const std::vector<std::string>& to,
                       std::vector<bool>& fromChanged, std::vector<bool>& toChanged) {
  fromChanged.assign(from.size(), false);
  toChanged.assign(to.size(), false);
  if (from.size() == to.size()) {
    for (std::size_t i = 0; i < to.size(); ++i) fromChanged[i] = toChanged[i] = from[i] != to[i];
    return;
  }
  std::size_t head = 0;
  while (head < from.size() && head < to.size() && from[head] == to[head]) ++head;
  std::size_t tail = 0;
  while (tail < from.size() - head && tail < to.size() - head &&
         from[from.size() - 1 - tail] == to[to.size() - 1 - tail])
    ++tail;
  for (std::size_t i = head; i < from.size() - tail; ++i) fromChanged[i] = true;
  for (std::size_t i = head; i < to.size() - tail; ++i) toChanged[i] = true;
}

// Draws the runs of `text` whose characters changed (or stayed, by
// `changed`), each where it stands in the whole text, moved down by `dy`.
void drawRuns(cairo_t* cr, const std::vector<std::string>& text, const std::vector<bool>& changed,
              bool drawChanged, const TextStyle& style, Color color, const base::Rect& frame,
              double dy) {
  if (color.a <= 0) return;
  std::string before;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t end = i;
    std::string run;
    while (end < text.size() && changed[end] == changed[i]) run += text[end++];
    if (changed[i] == drawChanged) {
      const double x = before.empty() ? 0 : measureText(before, style).width;
      const double width = measureText(run, style).width;
      drawText(cr, run, style, color,
               {frame.minX() + x, frame.minY() + dy, width + 1, frame.height()});
    }
    before += run;
    i = end;
  }
}

Color colorOf(const Params& p) {
  return p.count >= 4 ? Color{p.v[0], p.v[1], p.v[2], p.v[3]} : Color::primaryLabel();
}

// Digits that change roll through the line, clipped to it, the old ones
// out and the new ones in; those that stay are drawn in place.
void drawRoll(const Node& n, const Node& old, RenderContext& rc, double p, bool countsDown) {
  const std::vector<std::string> from = characters(*old.element->content());
  const std::vector<std::string> to = characters(*n.element->content());
  std::vector<bool> fromChanged, toChanged;
  changedCharacters(from, to, fromChanged, toChanged);
  const base::Rect frame = rc.frameOf(n);
  const double rise = countsDown ? -1 : 1;
  cairo_t* cr = rc.cr;
  cairo_save(cr);
  const base::Rect clip = frame.unionWith(old.frame);
  addRect(cr, clip);
  cairo_clip(cr);
  const Color color = colorOf(rc.paramsOf(n));
  const TextStyle style = textStyleOf(n.env);
  drawRuns(cr, to, toChanged, false, style, color, frame, 0);
  drawRuns(cr, to, toChanged, true, style, color.withAlpha(color.a * p), frame,
           (1 - p) * frame.height() * rise);
  const Color oldColor = colorOf(old.params);
  drawRuns(cr, from, fromChanged, true, textStyleOf(old.env),
           oldColor.withAlpha(oldColor.a * (1 - p)), old.frame, -p * old.frame.height() * rise);
  cairo_restore(cr);
}

// Draws a leaf scaled about its centre and faded.
void drawScaled(const Node& m, RenderContext& rc, const base::Rect& frame, double scale,
                double opacity) {
  if (opacity <= 0 || scale <= 0) return;
  cairo_t* cr = rc.cr;
  cairo_save(cr);
  cairo_translate(cr, frame.midX(), frame.midY());
  cairo_scale(cr, scale, scale);
  cairo_translate(cr, -frame.midX(), -frame.midY());
  if (opacity >= 1)
    m.element->render(m, rc);
  else
    drawComposited(cr, frame.insetBy(-2, -2), {opacity, 0, std::nullopt},
                   [&] { m.element->render(m, rc); });
  cairo_restore(cr);
}

// The share of the change done `now`.
double progressOf(const ContentChange& c, double now) {
  return std::clamp(c.animation->progress(now - c.start), 0.0, 1.0);
}

// The smallest scale a replaced symbol shrinks to, and a new one grows from.
constexpr double kReplaceScale = 0.5;

}  // namespace

void noteContentChange(const Node& n, Slot& s, double now) {
  std::string key = n.element->kind();
  key += '\0';
  key += *n.element->content();
  std::unique_ptr<ContentChange>& c = s.contentChange;
  if (!c) {
    c = std::make_unique<ContentChange>();
  } else if (c->key != key && c->element) {
    const ContentTransition& t = n.env.contentTransition;
    // A symbol effect keeps its own timing; numeric text rolls only inside
    // an animated change.
    const std::optional<Animation> a =
        t.kind == ContentTransition::Kind::symbolReplace
            ? std::optional<Animation>(Animation::linear(ContentTransition::kReplaceDuration))
            : n.animation;
    if (a) {
      c->from = c->element;
      c->fromEnv = c->env;
      c->fromFrame = c->frame;
      c->start = now;
      c->animation = a;
      s.keyframeEnd = std::max(s.keyframeEnd, now + a->duration());
    } else {
      c->from.reset();
      c->animation.reset();
    }
  }
  c->element = n.element;
  c->env = n.env;
  c->frame = n.frame;
  c->key = std::move(key);
}

bool drawContentChange(const Node& n, RenderContext& rc) {
  const ContentChange& c = *n.slot->contentChange;
  if (!c.isRunning(rc.now)) return false;
  Node old;
  old.element = c.from;
  old.env = c.fromEnv;
  old.frame = c.fromFrame;
  old.params = c.from->params(old);
  const double p = progressOf(c, rc.now);
  const ContentTransition& t = n.env.contentTransition;
  if (t.kind == ContentTransition::Kind::numericText && c.from->kind() == "Text" &&
      n.element->kind() == "Text") {
    drawRoll(n, old, rc, p, t.countsDown);
  } else if (t.kind == ContentTransition::Kind::symbolReplace) {
    // The old one goes in the first half, the new one comes in the second.
    const double out = std::min(1.0, 2 * p), in = std::max(0.0, 2 * p - 1);
    drawScaled(old, rc, old.frame, 1 - (1 - kReplaceScale) * out, 1 - out);
    drawScaled(n, rc, rc.frameOf(n), kReplaceScale + (1 - kReplaceScale) * in, in);
  } else {
    drawScaled(old, rc, old.frame, 1, 1 - p);
    drawScaled(n, rc, rc.frameOf(n), 1, p);
  }
  return true;
}

std::string describeContentChange(const Node& n, double now) {
  const ContentChange& c = *n.slot->contentChange;
  if (!c.isRunning(now)) return {};
  const bool rolls = n.env.contentTransition.kind == ContentTransition::Kind::numericText;
  return std::string(rolls ? " rolling=\"" : " replacing=\"") + *c.from->content() +
         "\" progress=" + formatNumber(progressOf(c, now));
}

}  // namespace ui
