/*
 * Draws the panel's content from WidgetModel and sends clicks to the controller. Each `changed`
 * signal rebuilds the content: a message when there are no widgets, otherwise one block per
 * display, laid out as the widgets lie on the desktop. The path runs from WidgetsView through
 * displayGroups() and displayBlock() to WidgetTile and its RemoveButton; clicks come back through
 * the action closures. The views are short-lived values, so the closures hold copies of them,
 * along with raw pointers to the model and the controller, which must outlive the panel's content.
 */
#include "tools/widgets_view.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "base/main_thread.h"
#include "panelkit/glass.h"
#include "panelkit/hover_tracking.h"
#include "platform/platform.h"
#include "platform/window_server.h"
#include "system/thumbnail_service.h"
#include "tools/widget_controller.h"
#include "ui/animation.h"

namespace strandle {

namespace {

constexpr double kMessageWidth = 320;
constexpr double kMessageHeight = 80;
constexpr double kBlockSpacing = 24;

ui::View displayBlock(const std::vector<DesktopWidget>& group, WidgetController* controller) {
  base::Rect u = base::Rect::null();
  for (const DesktopWidget& w : group) u = u.isNull() ? w.frame : u.unionWith(w.frame);
  const double scale = desktop_widgets::blockScale(u);
  std::vector<ui::View> tiles;
  // With the block's corner at (100, 50), a scale of 0.5 and a widget at (300, 90), the padding is
  // (90 - 50) * 0.5 = 20 at the top and (300 - 100) * 0.5 = 100 at the left. The closures copy
  // `w`, as the model's list may be replaced before a click. The window number as key ties a tile
  // to its widget from one redraw to the next.
  for (const DesktopWidget& w : group) {
    const WidgetTile tile{w, scale,
                          [controller, w] {
                            if (controller) controller->openApp(w);
                          },
                          [controller, w] {
                            if (controller) controller->remove(w);
                          }};
    // Placed by layout, not by an offset, so that clicks and hovers find it.
    tiles.push_back(tile.body()
                        .padding(ui::EdgeInsets{(w.frame.minY() - u.minY()) * scale,
                                                (w.frame.minX() - u.minX()) * scale, 0, 0})
                        .id(ui::Key(static_cast<std::int64_t>(w.id))));
  }
  return ui::ZStack(ui::Alignment::topLeading(), std::move(tiles))
      .frame(u.width() * scale, u.height() * scale, ui::Alignment::topLeading());
}

}  // namespace

// --- Tile ---

ui::View WidgetTile::body() const {
  return ui::WithState<bool>(false, [tile = *this](ui::State<bool> hovered) {
    const DesktopWidget& w = tile.widget;
    const double width = w.frame.width() * tile.scale;
    const double height = w.frame.height() * tile.scale;
    // While there is no picture, a faint rounded shape of the same size takes its place; its
    // radius follows the scale, 11 at a scale of 0.5.
    const ui::View picture =
        w.image ? ui::View(ui::Image(*w.image).resizable().interpolation(ui::Interpolation::high))
                : ui::View(ui::RoundedRectangle(22 * tile.scale)
                               .fill(ui::DynamicColor::primaryLabel().withAlpha(0.08)));
    const ui::View label = picture.frame(width, height)
                               .scaleEffect(*hovered ? 1.03 : 1)
                               .animation(ui::Animation::spring(0.2, 0.7), ui::Key(*hovered));
    // Without an app id openApp() would just close the panel, so the button is disabled then.
    // Removal does not need the id and stays possible.
    const ui::View button = ui::Button(
                                [action = tile.action] {
                                  expectMainThread("WidgetTile.action");
                                  if (action) action();
                                },
                                label)
                                .buttonStyle(ui::PlainButtonStyle())
                                .disabled(!w.appID)
                                .help(w.name)
                                .accessibilityLabel(w.name);
    // Exists only while the tile is hovered; the transition covers its coming and going. The
    // offsets of -6 move it up and left, past the tile's corner.
    const ui::View removeButton =
        *hovered ? RemoveButton{w.name, tile.remove}.body().offset(-6, -6).transition(
                       ui::Transition::scaled(0.5).combined(ui::Transition::fade()))
                 : ui::EmptyView();
    const ui::View tracked =
        onHoverTracked(button, [hovered](bool inside) { hovered.set(inside); });
    // Laid over the tracked view and not put into the button, so that a click on it is its own and
    // disabling the tile's button does not reach it.
    return tracked.overlay(removeButton, ui::Alignment::topLeading())
        .animation(ui::Animation::spring(0.15, 0.85), ui::Key(*hovered));
  });
}

// --- Buttons ---

ui::View RemoveButton::body() const {
  return ui::WithState<bool>(false, [button = *this](ui::State<bool> hovered) {
    const ui::View label = glassSurface(
        ui::SymbolImage("minus")
            .font(ui::Font::system(11, ui::FontWeight::bold))
            .frame(22, 22)
            .background(
                ui::Circle().fill(ui::DynamicColor::primaryLabel().withAlpha(*hovered ? 0.12 : 0)))
            .contentShape(ui::Shape::circle()),
        ui::Shape::circle());
    const ui::View control = ui::Button(
                                 [action = button.action] {
                                   expectMainThread("RemoveButton.action");
                                   if (action) action();
                                 },
                                 label)
                                 .buttonStyle(ui::PlainButtonStyle())
                                 .help("Remove Widget")
                                 .accessibilityLabel("Remove " + button.name);
    return onHoverTracked(control, [hovered](bool inside) { hovered.set(inside); });
  });
}

ui::View EditButton::body() const {
  return ui::WithState<bool>(false, [button = *this](ui::State<bool> hovered) {
    const ui::View label =
        ui::HStack({.spacing = 5, .alignment = ui::Alignment::center()},
                   {ui::SymbolImage("plus").font(ui::Font::system(11, ui::FontWeight::bold)),
                    ui::Text("Edit Widgets").font(ui::Font::system(13, ui::FontWeight::medium))})
            .padding(ui::EdgeInsets::horizontal(11))
            .frame(std::nullopt, 30);
    // A tap gesture on a plain view does not make it a button for Accessibility, so the button
    // trait is added by hand.
    const ui::View control = pillBackground(label, *hovered)
                                 .onTapGesture([action = button.action] {
                                   expectMainThread("EditButton.action");
                                   if (action) action();
                                 })
                                 .help("Add, remove and move widgets on the desktop")
                                 .accessibilityLabel("Edit Widgets")
                                 .accessibilityAddTraits(ui::AccessibilityTraits::button());
    return onHoverTracked(control, [hovered](bool inside) { hovered.set(inside); });
  });
}

// --- The panel's content ---

std::vector<std::vector<DesktopWidget>> WidgetsView::displayGroups(
    const std::vector<DesktopWidget>& widgets) {
  auto& server = platform::Platform::current().windowServer();
  std::map<std::uint32_t, std::vector<DesktopWidget>> byDisplay;
  std::vector<std::uint32_t> order;
  for (const DesktopWidget& w : widgets) {
    // A widget belongs to the display under its centre: with displays meeting at x = 1440, one
    // from 1400 to 1600 has its centre at 1500 and goes to the right one. Centres on no display
    // share group 0.
    const auto displays = server.displaysWithPoint({w.frame.midX(), w.frame.midY()});
    const std::uint32_t display = displays.empty() ? 0 : displays.front();
    if (!byDisplay.count(display)) order.push_back(display);
    byDisplay[display].push_back(w);
  }
  std::vector<std::vector<DesktopWidget>> groups;
  for (std::uint32_t d : order) groups.push_back(std::move(byDisplay[d]));
  const auto left = [](const std::vector<DesktopWidget>& g) {
    double x = 0;
    // Starts from the first frame and not from 0: a group whose leftmost edge is at 1500 would
    // otherwise come out as 0.
    for (std::size_t i = 0; i < g.size(); ++i)
      x = i == 0 ? g[i].frame.minX() : std::min(x, g[i].frame.minX());
    return x;
  };
  // Groups run left to right by their leftmost widget; with equal edges, the display met first
  // stays first.
  std::stable_sort(groups.begin(), groups.end(),
                   [&](const auto& a, const auto& b) { return left(a) < left(b); });
  return groups;
}

std::vector<std::string> WidgetsView::message(bool hasLooked, bool canCapture) {
  // One line while looking, two afterwards: body() makes the first a headline and tests whether
  // there is a second.
  if (!hasLooked) return {"Looking for widgets…"};
  // Without the permission list() returns nothing, so an empty list alone does not tell the two
  // cases apart.
  return {"No widgets on the desktop", canCapture
                                           ? "Choose Edit Widgets to add some."
                                           : "Strandle needs Screen Recording to show them."};
}

ui::View WidgetsView::body() const {
  // The pointers are copied out of the view: the closures below still run when this WidgetsView, a
  // local where the panel is made, is gone.
  WidgetModel* state = model;
  WidgetController* actions = controller;
  return ui::Observing(
      [state](std::function<void()> invalidate) {
        return std::make_shared<base::Subscription>(
            state->changed.observe([invalidate] { invalidate(); }));
      },
      [state, actions] {
        const ui::View header =
            ui::HStack({.spacing = 8, .alignment = ui::Alignment::center()},
                       {ui::Text("Widgets")
                            .font(ui::Font::system(13, ui::FontWeight::semibold))
                            .padding(ui::EdgeInsets{0, 4, 0, 0}),
                        ui::Spacer(16), EditButton{[actions] {
                                          if (actions) actions->editWidgets();
                                        }}.body()})
                .frame(std::nullopt, 30);
        ui::View below;
        if (state->widgets.empty()) {
          const auto lines = message(state->hasLooked, ThumbnailService::canCapture());
          std::vector<ui::View> texts{ui::Text(lines[0]).font(ui::Font::headline())};
          if (lines.size() > 1)
            texts.push_back(ui::Text(lines[1]).foregroundColor(ui::DynamicColor::secondaryLabel()));
          below = ui::VStack({.spacing = 6, .alignment = ui::Alignment::center()}, std::move(texts))
                      .frame(kMessageWidth, kMessageHeight);
        } else {
          std::vector<ui::View> blocks;
          // Blocks are keyed by their place from the left, since the groups come without their
          // display numbers.
          std::int64_t position = 0;
          for (const auto& group : displayGroups(state->widgets))
            blocks.push_back(displayBlock(group, actions).id(ui::Key(position++)));
          below = ui::HStack({.spacing = kBlockSpacing, .alignment = ui::Alignment::bottom()},
                             std::move(blocks));
        }
        return ui::VStack({.spacing = 12, .alignment = ui::Alignment::leading()}, {header, below})
            .padding(14)
            .fixedSize();
      });
}

}  // namespace strandle
