#pragma once
// Draws what a screen shows into a picture: the wallpaper colour, the other
// apps' windows as plain framed rectangles with their titles, and the
// program's own windows from their views and layers at presentation values,
// back to front. The simulator hands a screen over as a ScreenScene; tests
// draw single windows or views.

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/geometry.h"
#include "ui/bitmap.h"
#include "ui/color.h"

typedef struct _cairo cairo_t;
struct _cairo_matrix;

namespace ui {

class Window;
class Layer;
class NativeView;
class View;

// Another app's window; `frame` in screen coordinates (bottom-left origin).
struct ForeignWindow {
  base::Rect frame;
  std::string title;
  Color color = Color::white(0.97);  // its body
  // Draws what lies inside its outline, as its owner draws it, into the
  // rectangle given (points, y down); none: its body and a plain title bar.
  std::function<void(cairo_t*, const base::Rect&)> face = {};
  // A colour well across the top of the body (the colour panel's colour).
  std::optional<Color> swatch{};
  // A key of what `face` draws beyond the title and body colour (0: nothing
  // more), so that a changed face is drawn again.
  std::uint64_t faceKey = 0;
};

struct SceneItem {
  std::variant<ForeignWindow, const Window*> content;
};

struct ScreenScene {
  base::Rect frame;  // the screen, in screen coordinates
  double scale = 2;  // pixels per point
  Color wallpaper = Color::rgb(0.2, 0.33, 0.47);
  std::vector<SceneItem> items;  // back to front
};

// What was painted under a scene before it (another scene, the system
// Dock): a key that changes whenever it would draw differently, and how to
// paint it again, in the scene's user space, for what shows blurred through
// the scene's glass (ui/backdrop.h).
struct SceneGround {
  std::optional<std::uint64_t> key;  // none: cannot be told apart
  std::function<void(cairo_t*)> paint;
};

Bitmap renderScene(const ScreenScene& scene);
// Draws the scene into `cr`, whose user space is the screen's in points, y
// down, with its top left at the origin (what renderScene paints a new
// picture with); a clip set on `cr` limits the work to what it keeps. The
// program's windows show what lies behind their glass blurred: the items
// before them over `ground`. Returns a key of what the scene drew, ground
// included, for a scene drawn over it (none when it cannot be told apart).
std::optional<std::uint64_t> drawScene(cairo_t* cr, const ScreenScene& scene,
                                       const SceneGround* ground = nullptr);
// Draws the first `items` of the scene as what lies behind a glass: at any
// density, the program's windows drawn afresh (their kept pictures stay at
// their own scale), with no shadows and no blurs of their own.
void drawSceneBehind(cairo_t* cr, const ScreenScene& scene,
                     std::size_t items = std::numeric_limits<std::size_t>::max());
// One window on a transparent background, at its own size: the window's
// kept picture (ui/backing_store.h), with what changed since it was last
// drawn drawn again.
Bitmap renderWindow(const Window& window, double scale = 2);
// A part of a window's content, in the order it paints: all of it, what
// paints before a layer's own drawing, or what paints from there on (the two
// together paint all of it). `at`'s ancestors must composite plainly (no
// group opacity, shadow or blur) for the parts to add up; a window's kept
// picture keeps what lies under its views apart by them.
struct ContentPart {
  enum class Kind { all, before, from };
  Kind kind = Kind::all;
  const Layer* at = nullptr;
};

// Draws a window's content (background, views and layers), or a part of it,
// into `cr`, whose user space is the window's in points, y down, from its
// top left.
void drawWindowContent(cairo_t* cr, const Window& window, ContentPart part = {});
// A view tree (laid out first) on a transparent background.
Bitmap renderView(NativeView& view, double scale = 2);
// A declarative view hosted at `size`.
Bitmap renderView(const View& view, base::Size size, double scale = 2,
                  Color background = Color::clear());

// Draws a layer and its sublayers at their presentation values, in the
// current user space of `cr` taken as the superlayer's space.
void drawLayerTree(cairo_t* cr, const Layer& layer, double mediaTime);

// The smallest rectangle holding `r` under the matrix `m`.
base::Rect boxUnder(const _cairo_matrix& m, const base::Rect& r);

}  // namespace ui
