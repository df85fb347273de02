/*
 * Builds the Appearance pane from option cards and sliders that show the present look and write
 * changes back to it, with the text helpers for their values. The body redraws when one of the
 * observed look values or the pinned apps change, and makes its cards anew from what it then
 * reads. Style and glass go through service callbacks, the blur is written to the look and then
 * applied, and the island's shape is written to the look alone. The height takes two steps:
 * dragging changes only the value under edit, and releaseHeight later stores it and passes it on
 * to the bars and the Dock.
 */
#include "settings/appearance_pane.h"

#include <fmt/format.h>

#include <cmath>
#include <memory>

#include "dock/dock_profile.h"
#include "model/dock_store.h"
#include "platform/platform.h"
#include "platform/preferences.h"
#include "platform/system_info.h"
#include "settings/bar_preview.h"
#include "settings/icon_bitmaps.h"
#include "settings/option_card.h"
#include "settings/settings_card.h"
#include "settings/settings_controller.h"
#include "settings/style_pictures.h"
#include "settings/value_slider.h"
#include "settings/whole_number_text.h"
#include "stores/bar_settings.h"

namespace strandle {

using namespace ui;

namespace {

// The installed test must come first, since it guards Platform::current(). Without a platform the
// answer is false, and the body then shows the height card alone.
bool isMacOS26() {
  return platform::Platform::isInstalled() &&
         platform::Platform::current().systemInfo().operatingSystemVersion().isAtLeast(26);
}

View styleCard(const SettingsServices& app) {
  const BarLook& look = app.look;
  const bool island = look.style.get() == BarStyle::island;
  const auto setStyle = app.setStyle;
  // This helper runs only inside styleCard, so it may capture by reference. The click closure
  // within it lives on in the view and therefore takes its own copies of setStyle and style.
  auto option = [&](const char* title, bool selected, BarStyle style, bool isIsland) {
    return OptionCard{title, selected,
                      [setStyle, style] {
                        if (setStyle) setStyle(style);
                      },
                      StylePicture{isIsland, look.glass.get()}.body()}
        .body();
  };
  return SettingsCard{
      "Style",
      island ? "A glass island in the middle, only as wide as its icons. The rest of the strip "
               "stays clear."
             : "Across the whole bottom of the screen, like the Dock.",
      {HStack({.spacing = 12}, {option("Bar", !island, BarStyle::bar, false),
                                option("Island", island, BarStyle::island, true)})
           .padding(12)}}
      .body();
}

View glassCard(const SettingsServices& app) {
  BarLook* look = &app.look;
  const auto setGlass = app.setGlass;
  // Copied out of the services so that the closures below do not depend on the `app` reference.
  const auto applyLook = app.bars.applyLook;
  std::vector<Bitmap> pinned;
  for (const DockItem& item : app.store.pinnedItems.get()) pinned.push_back(iconBitmap(item.icon));
  // The glass samples show the first three pinned apps. With one pinned app, samples 0 and 1 fill
  // the other two places, as long as there are sample icons to take.
  const std::vector<Bitmap> icons = toppedUpIcons(std::move(pinned), 3, 0);
  std::vector<View> options;
  // The raw value of the kind serves as the card's id, so a card is recognised by what it offers
  // and not by its place in the row.
  for (const GlassKind kind : {GlassKind::clear, GlassKind::regular})
    options.push_back(OptionCard{kind == GlassKind::clear ? "Clear" : "Frosted",
                                 look->glass.get() == kind,
                                 [setGlass, kind] {
                                   if (setGlass) setGlass(kind);
                                 },
                                 GlassSample{kind, look->glassBlur.get(), icons}.body()}
                          .body()
                          .id(std::string(rawValue(kind))));
  // The slider runs from 3 to 12 in steps of 0.5, and 4.5 is the value that resetAppearance sets
  // too. The empty closure at the end is for letting go of the knob, where nothing is left to do
  // because each move has already been applied.
  SliderRow blur{
      "Blur",
      "How much the glass blurs what is behind it. Clear glass has about 6 pt of its own.",
      blurText(look->glassBlur.get()),
      look->glassBlur.get(),
      [look, applyLook](double v) {
        // The look must hold the new blur before applyLook runs, because the callback gets no
        // value passed to it.
        look->glassBlur.set(v);
        if (applyLook) applyLook();
      },
      3,
      12,
      0.5,
      4.5,
      std::make_pair(std::string("Sharp"), std::string("Soft")),
      [] {}};
  return SettingsCard{"Glass",
                      look->glass.get() == GlassKind::regular
                          ? "Frosted Liquid Glass: it blurs more, so icons stand out on a busy "
                            "desktop."
                          : "Clear Liquid Glass: bright, with only a light blur.",
                      {HStack({.spacing = 10}, std::move(options)).padding(12), blur.body()}}
      .body();
}

// The sliders write through the pointer long after this call has returned, so the look must
// outlive the card. Nothing is applied by hand here, unlike with the blur: setting the value is
// the whole step.
View islandShapeCard(BarLook* look) {
  // The roundness is held as a fraction and shown as a percentage: 0.68 reads "68 %", and a step
  // of 0.01 moves the text by one.
  SliderRow roundness{"Roundness",
                      "0 % gives square corners; 100 % makes the ends half circles.",
                      percentText(look->islandRoundness.get()),
                      look->islandRoundness.get(),
                      [look](double v) { look->islandRoundness.set(v); },
                      0,
                      1,
                      0.01,
                      0.68,
                      std::make_pair(std::string("Square"), std::string("Capsule")),
                      [] {}};
  SliderRow padding{"Padding",
                    "Room between the island's edges and its first and last icons.",
                    pointsText(look->islandPadding.get()),
                    look->islandPadding.get(),
                    [look](double v) { look->islandPadding.set(v); },
                    4,
                    24,
                    1,
                    14,
                    std::make_pair(std::string("4 pt"), std::string("24 pt")),
                    [] {}};
  SliderRow inset{"Edge gap",
                  "Space above and below the island, inside the strip the Dock keeps free.",
                  pointsText(look->islandInset.get()),
                  look->islandInset.get(),
                  [look](double v) { look->islandInset.set(v); },
                  0,
                  8,
                  1,
                  0,
                  std::make_pair(std::string("0 pt"), std::string("8 pt")),
                  [] {}};
  return SettingsCard{
      "Island shape", std::nullopt, {roundness.body(), padding.body(), inset.body()}}
      .body();
}

}  // namespace

// One decimal is enough for a slider that moves by 0.5: 4.5 gives "4.5 pt" and 6 gives "6.0 pt".
std::string blurText(double blur) {
  return fmt::format("{:.1f} pt", blur);
}

// Rounded and not truncated, because 0.29 * 100 comes out just below 29 as a double and would
// otherwise show as 28.
std::string percentText(double fraction) {
  return wholeNumberText(std::round(fraction * 100)) + " %";
}

// Drops the fraction, so 72.9 reads "72 pt", as the preview's caption and the About pane also show
// it.
std::string pointsText(double points) {
  return wholeNumberText(std::trunc(points)) + " pt";
}

void AppearancePane::releaseHeight(SettingsController& controller, double h) {
  const double stored = BarSettings::barHeight().value_or(BarSettings::kDefaultBarHeight);
  // With nothing stored yet the default height stands in, so letting go at the default writes
  // nothing and leaves the bars and the Dock alone.
  if (h == stored) return;
  // The order matters: the new height is in the defaults before any callback runs, the bars get it
  // before they are rebuilt, and the Dock is fitted last. Each callback may be unset and is
  // skipped then.
  platform::UserDefaults::standard().set("barHeight", h);
  const SettingsServices::Bars& bars = controller.services().bars;
  if (bars.setHeight) bars.setHeight(h);
  if (bars.setShown) bars.setShown(true);
  if (bars.rebuild) bars.rebuild();
  if (controller.services().fitDock) controller.services().fitDock();
}

View AppearancePane::body() const {
  SettingsController* owner = controller;
  BarLook* look = &owner->services().look;
  DockStore* store = &owner->services().store;
  // Copies, because the closures below can outlive this pane value.
  const auto get = height;
  const auto set = setHeight;
  // One shared vector owns all the subscriptions, so they end together when its last holder lets
  // go. A look value that the cards start to read must be added here, or the pane will not follow
  // it.
  auto subscribe = [look, store](std::function<void()> invalidate) -> std::shared_ptr<void> {
    auto subs = std::make_shared<std::vector<base::Subscription>>();
    auto any = [invalidate](const auto&) { invalidate(); };
    subs->push_back(look->style.observe(any));
    subs->push_back(look->glass.observe(any));
    subs->push_back(look->glassBlur.observe(any));
    subs->push_back(look->islandRoundness.observe(any));
    subs->push_back(look->islandInset.observe(any));
    subs->push_back(look->islandPadding.observe(any));
    subs->push_back(store->pinnedItems.observe(invalidate));
    return subs;
  };
  return Observing(subscribe, [owner, look, get, set] {
    // The height under edit is not among the subscriptions; it is read at each draw, with the
    // default when no getter is given.
    const double h = get ? get() : BarSettings::kDefaultBarHeight;
    const SettingsServices& app = owner->services();
    // The style and glass group is there or not as a whole, and the island
    // card keeps its place while away: the cards after it stay the views
    // they were and move with the option card's spring as it comes and goes.
    std::vector<View> group;
    if (isMacOS26()) {
      const bool island = look->style.get() == BarStyle::island;
      group = {styleCard(app), If(island, island ? islandShapeCard(look) : EmptyView()),
               glassCard(app)};
    }
    std::vector<View> cards{Group(std::move(group))};
    const bool resizes = DockProfile::hasTileSizeFunctions();
    // Where the other sliders carry their reset value this one has none, in line with
    // resetAppearance, which leaves the height alone. The end labels are typed out and not derived
    // from the limits, so a new range needs new labels.
    SliderRow heightRow{"Height", "The Dock under the bar resizes to match when you let go.",
                        pointsText(h), h,
                        [set](double v) {
                          if (set) set(v);
                        },
                        BarSettings::kLowestBarHeight, BarSettings::kHighestBarHeight, 1,
                        std::nullopt, std::make_pair(std::string("48 pt"), std::string("120 pt")),
                        // The value under edit when the knob is let go.
                        [owner, get] {
                          // Asks for the height again, since `h` was fixed when the row was drawn
                          // and the drag has moved on from it.
                          if (get) releaseHeight(*owner, get());
                        }};
    cards.push_back(SettingsCard{
        "Size",
        resizes ? std::nullopt
                : std::optional<std::string>("Strandle cannot resize the Dock on this Mac, so "
                                             "the height stays as it is."),
        {heightRow.body().disabled(
            !resizes)}}.body());
    return VStack({.spacing = 18, .alignment = Alignment::leading()}, std::move(cards));
  });
}

}  // namespace strandle
