/*
 * Draws the panel's content from the model and turns clicks into calls on it. KeepAwakeView::body
 * watches the two modes and, on a change, builds the header, both tiles and the bottom row anew,
 * so a tile is a snapshot of its mode. Clicks go the other way, through closures that hold the
 * model's pointer and read it only when they run. The time-left bar alone moves without a model
 * change: a task sets its share from the clock each second.
 */
#include "tools/keep_awake_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/main_thread.h"
#include "base/task.h"
#include "panelkit/hover_tracking.h"
#include "tools/keep_awake_controls.h"
#include "tools/keep_awake_panel.h"

namespace strandle {

namespace {

// Both rows use this width and a spacing of 12, so that their columns line up: 170 + 12 + 170 =
// 352 points, 380 with the panel's padding of 14 on either side.
constexpr double kTileWidth = 170;

// Parameters, not captures: a coroutine lambda's captures die with the lambda.
base::Task<void> tick(base::Date from, base::Date to, ui::State<double> left) {
  // Only cancellation ends the loop: past the end date it goes on setting 0. The second check
  // keeps a task cancelled during its sleep from writing to the state once more.
  while (!base::isCancelled()) {
    co_await base::sleep(base::Seconds(1));
    if (base::isCancelled()) break;
    left.set(TimeLeftBar::fraction(from, to, base::Date::now()));
  }
}

}  // namespace

// A NaN is sorted out before std::clamp, which gives no dependable result for one, and becomes the
// reference date itself. An infinite date ends at the nearer of the two limits.
std::string shortTime(base::Date date, const platform::Calendar& calendar) {
  // A stored date may be anything: clamp it to the dates a mode can end at.
  const double since2001 =
      std::isnan(date.sinceReferenceDate)
          ? 0.0
          : std::clamp(date.sinceReferenceDate, -KeepAwake::kLatestEnd.sinceReferenceDate,
                       KeepAwake::kLatestEnd.sinceReferenceDate);
  return calendar.shortTime(base::Date{since2001});
}

// --- Time-left bar ---

double TimeLeftBar::fraction(base::Date start, base::Date end, base::Date at) {
  // With a start of 0, an end of 3600 and a time of 900, 2700 of 3600 seconds remain: 0.75. A time
  // before the start gives more than 1 and is cut to 1; one past the end is negative and becomes
  // 0.
  const double total = end.sinceReferenceDate - start.sinceReferenceDate;
  const double remaining = end.sinceReferenceDate - at.sinceReferenceDate;
  // Taken as it comes, also when the mode starts where it ends: the share is
  // then infinite (before the end: full, after it: empty) or not a number
  // (at the end: full, as the smaller of 1 and a number that is none is 1).
  const double share = remaining / total;
  // The way round of this comparison matters. With a NaN it is false and picks 1; written as 1 <
  // share ? 1 : share it would pass the NaN on, and the next line would turn it into 0, an empty
  // bar.
  const double atMost = share < 1 ? share : 1;
  return atMost >= 0 ? atMost : 0;
}

ui::View TimeLeftBar::body() const {
  const base::Date from = start;
  const base::Date to = end;
  // The state starts with the present share, so the bar is right when first drawn; the task's
  // first value comes a second later.
  return ui::WithState<double>(fraction(from, to, base::Date::now()), [from,
                                                                       to](ui::State<double> left) {
    const double f = *left;
    // The fill is a share of the width the bar is given: in a tile of 170 points with a padding of
    // 12, that is 146, so a share of 0.75 fills 109.5.
    const ui::View bar = ui::GeometryReader([f](ui::GeometryProxy proxy) {
      return ui::ZStack(
          ui::Alignment::leading(),
          {ui::Capsule().fill(ui::Color::white().withAlpha(0.25)),
           ui::Capsule().fill(ui::Color::white().withAlpha(0.9)).frame(f * proxy.size.width, 3)});
    });
    // Once a second while shown, from the clock rather than the model.
    return bar.frame(std::nullopt, 3).task(ui::Key(to.sinceReferenceDate), [from, to, left] {
      return tick(from, to, left);
    });
  });
}

// --- Mode tile ---

std::string ModeTile::detailLine(const KeepAwake::Mode& mode, const std::string& detail) {
  // Asked before the end date, so that a date still set in a mode that is off is not shown. A mode
  // that is on without an end date runs until it is turned off.
  if (!mode.isOn) return detail;
  if (!mode.endDate) return "On until turned off";
  return "On until " + shortTime(*mode.endDate);
}

ui::View ModeTile::body() const {
  // The tile is captured whole: this closure can run again when the hover flag changes, after the
  // tile that body() was called on has gone.
  return ui::WithState<bool>(false, [tile = *this](ui::State<bool> hovered) {
    const bool on = tile.mode.isOn;
    std::vector<ui::View> lines = {
        ui::SymbolImage(tile.symbol)
            .contentTransition(ui::ContentTransition::symbolReplace())
            .font(ui::Font::system(22, ui::FontWeight::medium))
            .frame(ui::FrameSpec{
                .minHeight = 30, .maxHeight = 30, .alignment = ui::Alignment::leading()})
            .padding(ui::EdgeInsets{0, 0, 10, 0}),
        ui::Text(tile.title).font(ui::Font::system(13, ui::FontWeight::semibold)),
        ui::Text(detailLine(tile.mode, tile.detail)).font(ui::Font::system(11)).opacity(0.75)};
    // Both dates are needed for a share, so a mode without an end gets no bar.
    if (on && tile.mode.startDate && tile.mode.endDate)
      lines.push_back(TimeLeftBar{*tile.mode.startDate, *tile.mode.endDate}.body().padding(
          ui::EdgeInsets{5, 0, 0, 0}));
    const ui::View label =
        ui::VStack({.spacing = 2, .alignment = ui::Alignment::leading()}, std::move(lines))
            .frame(ui::FrameSpec{.maxWidth = ui::infinity, .alignment = ui::Alignment::leading()})
            .contentShape(ui::Shape::rectangle());
    // The button holds the icon and the text lines only. An empty toggle is passed over, as
    // calling an empty std::function throws.
    const ui::View button = ui::Button(
                                [toggle = tile.toggle] {
                                  expectMainThread("ModeTile.toggle");
                                  if (toggle) toggle();
                                },
                                label)
                                .buttonStyle(ui::PlainButtonStyle())
                                .accessibilityLabel(tile.title + ", " + (on ? "on" : "off"));
    const ui::View upper = onHoverTracked(button, [hovered](bool inside) { hovered.set(inside); });
    // Hovering shows only while the mode is off; when on, the tint fills the tile either way.
    const ui::DynamicColor fill =
        on ? ui::DynamicColor::same(tile.tint)
           : ui::DynamicColor::primaryLabel().withAlpha(*hovered ? 0.10 : 0.06);
    // The chips stand beside the button, not in its label, so that picking a length does not also
    // toggle the mode.
    const ui::View content =
        ui::VStack({.spacing = 10, .alignment = ui::Alignment::leading()},
                   {upper, LengthChips{tile.choices, tile.mode, tile.tint, tile.pick}.body()})
            .foregroundColor(on ? ui::DynamicColor::same(ui::Color::white())
                                : ui::DynamicColor::primaryLabel())
            .padding(12)
            .background(ui::RoundedRectangle(16).fill(fill));
    // This only dims the tile; the flag comes from the disabled() call in KeepAwakeView::body. The
    // animation is keyed to the on state, not to the hover flag.
    return ui::EnvironmentReader([content](const ui::EnvironmentValues& env) {
             return content.opacity(env.isEnabled ? 1 : 0.5);
           })
        .animation(ui::Animation::spring(0.2, 0.85), ui::Key(on));
  });
}

// --- Screen-saver button ---

ui::View ScreenSaverButton::body() const {
  return ui::WithState<bool>(false, [action = action](ui::State<bool> hovered) {
    const ui::View texts =
        ui::VStack({.spacing = 1, .alignment = ui::Alignment::leading()},
                   {ui::Text("Screen Saver").font(ui::Font::system(13, ui::FontWeight::semibold)),
                    ui::Text("Apps keep running")
                        .font(ui::Font::system(11))
                        .foregroundColor(ui::DynamicColor::secondaryLabel())});
    // The unbounded height lets the button's background grow to the height of the battery row
    // beside it.
    const ui::View label =
        ui::HStack(
            {.spacing = 10, .alignment = ui::Alignment::center()},
            {ui::SymbolImage("sparkles.tv").font(ui::Font::system(20, ui::FontWeight::medium)),
             texts})
            .frame(ui::FrameSpec{.maxWidth = ui::infinity, .alignment = ui::Alignment::leading()})
            .padding(12)
            .frame(ui::FrameSpec{.maxHeight = ui::infinity})
            .background(ui::RoundedRectangle(16).fill(
                ui::DynamicColor::primaryLabel().withAlpha(*hovered ? 0.10 : 0.06)))
            .contentShape(ui::Shape::roundedRectangle(16));
    const ui::View button = ui::Button(
                                [action] {
                                  expectMainThread("ScreenSaverButton.action");
                                  if (action) action();
                                },
                                label)
                                .buttonStyle(ui::PlainButtonStyle())
                                .accessibilityLabel("Start Screen Saver");
    return onHoverTracked(button, [hovered](bool inside) { hovered.set(inside); });
  });
}

// --- The panel's content ---

std::string KeepAwakeView::headerLine(const KeepAwake& keepAwake) {
  // Either mode is enough, so the line changes back only when both are off.
  return keepAwake.idle->isOn || keepAwake.lid->isOn ? "Your Mac stays awake"
                                                     : "Your Mac sleeps as usual";
}

std::vector<ModeTile> KeepAwakeView::tiles(bool lidEnabled) const {
  // The closures take this pointer rather than the view, which is a short-lived value; the model
  // must outlive them.
  KeepAwake* model = keepAwake;
  // The toggles read the model at the click, not the tile's copy.
  ModeTile idleTile{model->idle->isOn ? kIdleSymbolOn : kIdleSymbolOff,
                    "While idle",
                    "Screen stays on",
                    model->idle.get(),
                    {0, 15, 30, 60, 120},
                    tint,
                    [model] {
                      // Turning the mode on again reuses the minutes the model holds: with 30
                      // there, a click asks for 30. A chip starts with its own number instead,
                      // also while the mode is on, without stopping it first.
                      if (model->idle->isOn) return model->stopIdle();
                      model->startIdle(model->idle->minutes);
                    },
                    [model](std::int64_t m) { model->startIdle(m); }};
  ModeTile lidTile{"laptopcomputer",
                   "Lid closed",
                   lidEnabled ? "Awake when shut" : "Needs Wakewell's grant",
                   model->lid.get(),
                   {0, 60, 120, 300},
                   tint,
                   [model] {
                     if (model->lid->isOn) return model->stopLid();
                     model->startLid(model->lid->minutes);
                   },
                   [model](std::int64_t m) { model->startLid(m); }};
  // body() relies on this order: it disables the second tile when the grant is absent.
  return {std::move(idleTile), std::move(lidTile)};
}

ui::View KeepAwakeView::body() const {
  const KeepAwakeView view = *this;
  KeepAwake* model = keepAwake;
  return ui::Observing(
      [model](std::function<void()> invalidate) {
        // The subscriptions are handed back in a shared holder, since they must last beyond this
        // call for changes to keep redrawing the panel.
        auto kept = std::make_shared<std::vector<base::Subscription>>();
        kept->push_back(model->idle.observe([invalidate](const auto&) { invalidate(); }));
        kept->push_back(model->lid.observe([invalidate](const auto&) { invalidate(); }));
        return kept;
      },
      [view, model] {
        const ui::View header =
            ui::HStack({.alignment = {ui::HorizontalAlignment::center,
                                      ui::VerticalAlignment::firstTextBaseline}},
                       {ui::Text("Keep Awake").font(ui::Font::system(13, ui::FontWeight::semibold)),
                        ui::Spacer(12),
                        ui::Text(headerLine(*model))
                            .font(ui::Font::system(11))
                            .foregroundColor(ui::DynamicColor::secondaryLabel())})
                .padding(ui::EdgeInsets{0, 2, 0, 2});
        // The grant file is looked for once a body.
        const bool lidEnabled = isLidTileEnabled();
        // Passing the flag on saves the default argument's second look at the file, and keeps the
        // tile's detail and its disabled state in agreement.
        const std::vector<ModeTile> tiles = view.tiles(lidEnabled);
        const ui::View tilesRow =
            ui::HStack({.spacing = 12, .alignment = ui::Alignment::top()},
                       {tiles[0].body().frame(kTileWidth, std::nullopt),
                        tiles[1].body().frame(kTileWidth, std::nullopt).disabled(!lidEnabled)});
        ScreenSaver* saver = view.screenSaver;
        KeepAwakePanel* panel = view.panel;
        // The row keeps its natural height, which bounds the button's otherwise unlimited one.
        const ui::View bottom =
            ui::HStack({.spacing = 12, .alignment = ui::Alignment::center()},
                       {ScreenSaverButton{[saver, panel] {
                          // The screen saver covers the panel: it goes first.
                          if (panel) panel->close();
                          if (saver) saver->start();
                        }}.body()
                            .frame(kTileWidth, std::nullopt),
                        BatteryFloor{model, view.tint}.body().frame(kTileWidth, std::nullopt)})
                .fixedSize(false, true);
        return ui::VStack({.spacing = 12, .alignment = ui::Alignment::leading()},
                          {header, tilesRow, bottom})
            .padding(14)
            .fixedSize();
      });
}

}  // namespace strandle
