/*
 * Builds the controls of the keep-awake modes: a row of length chips, and a battery floor panel
 * with a glyph, a percentage and two step buttons. The chips draw the mode they are given and
 * report a press through a callback, while the floor panel works on the model directly: a press
 * writes the new floor, and the model's notification has the panel built again. Hover is state
 * local to each chip or button. The panel's closures keep a plain pointer to the model, which must
 * outlive them.
 */
#include "tools/keep_awake_controls.h"

#include <algorithm>
#include <utility>

#include "base/main_thread.h"
#include "panelkit/hover_tracking.h"

namespace strandle {

namespace {

// Percentage points per press. The default floor of 20 and the limits 5 and 50 are all multiples
// of it, so stepping from the default lands exactly on either limit.
constexpr std::int64_t kStep = 5;

ui::Animation tileSpring() {
  return ui::Animation::spring(0.2, 0.85);
}

}  // namespace

// --- Chips ---

std::string LengthChips::label(std::int64_t minutes) {
  // The division drops the remainder, so 120 reads "2h" and 90 would read "1h".
  if (minutes == 0) return "∞";
  if (minutes < 60) return std::to_string(minutes) + "m";
  return std::to_string(minutes / 60) + "h";
}

ui::View LengthChips::body() const {
  std::vector<ui::View> chips;
  for (const std::int64_t choice : choices) {
    const auto picked = pick;
    // The selection follows the stored length even while the mode is off, because turning a mode
    // off keeps its minutes. The minutes also serve as the chip's identity, so the choices must
    // differ from each other and fit an int.
    chips.push_back(Chip{label(choice), mode.minutes == choice, mode.isOn, tint,
                         [picked, choice] {
                           if (picked) picked(choice);
                         }}
                        .body()
                        .id(ui::Key(static_cast<int>(choice))));
  }
  return ui::HStack({.spacing = 3, .alignment = ui::Alignment::center()}, std::move(chips));
}

ui::Color Chip::fill(bool isHovered, ui::ColorScheme scheme) const {
  // On the tint a selected chip stays opaque white; off it, dark dims it.
  if (isSelected)
    return isOnTint || scheme == ui::ColorScheme::light ? ui::Color::white()
                                                        : ui::Color::white(1, 0.3);
  if (isOnTint) return ui::Color::white().withAlpha(isHovered ? 0.22 : 0.10);
  return ui::DynamicColor::primaryLabel().resolve(scheme).withAlpha(isHovered ? 0.22 : 0.10);
}

// On the tint a selected chip is filled white, so its content takes the tint colour to stand out;
// the others are faint white and carry white content.
ui::Color Chip::content(ui::ColorScheme scheme) const {
  if (!isOnTint) return ui::DynamicColor::primaryLabel().resolve(scheme);
  return isSelected ? tint : ui::Color::white();
}

ui::View Chip::body() const {
  // The builder holds a copy of the chip, so it does not depend on this value still existing when
  // it runs.
  return ui::WithState<bool>(false, [chip = *this](ui::State<bool> hovered) {
    // The title itself marks the endless choice, so this text must stay the same as the one
    // label() gives for 0. A match swaps in the symbol and a spoken label in words.
    const bool infinite = chip.title == "∞";
    ui::View content =
        infinite ? ui::SymbolImage("infinity").font(ui::Font::system(12, ui::FontWeight::bold))
                 : ui::Text(chip.title)
                       .font(ui::Font::system(11, chip.isSelected ? ui::FontWeight::semibold
                                                                  : ui::FontWeight::regular)
                                 .monospacedDigit())
                       .lineLimit(1)
                       .minimumScaleFactor(0.8);
    // The colour scheme and the enabled state come from the environment, so the colours are
    // resolved inside the reader.
    const ui::View label = ui::EnvironmentReader(
        [chip, content, isHovered = *hovered](const ui::EnvironmentValues& env) {
          return content.padding(ui::EdgeInsets{0, 2, 0, 2})
              .foregroundColor(chip.content(env.colorScheme))
              .frame(ui::FrameSpec{.maxWidth = ui::infinity, .minHeight = 24, .maxHeight = 24})
              .background(ui::Capsule()
                              .fill(chip.fill(isHovered, env.colorScheme))
                              .shadow(ui::Color::black().withAlpha(chip.isSelected ? 0.18 : 0), 1.5,
                                      0, 0.5))
              .contentShape(ui::Shape::capsule())
              .opacity(env.isEnabled ? 1 : 0.5);
        });
    const ui::View button = ui::Button(
                                [action = chip.action] {
                                  expectMainThread("Chip.action");
                                  if (action) action();
                                },
                                label)
                                .buttonStyle(ui::PlainButtonStyle())
                                .accessibilityLabel(infinite ? "Until turned off" : chip.title);
    return onHoverTracked(button, [hovered](bool inside) { hovered.set(inside); });
  });
}

// --- Battery floor ---

double BatteryGlyph::fillWidth(double level) {
  // Takes a fraction, not a percentage: 0.5 gives 10 points, while 0.05 would give 1 and is raised
  // to 2 so that a sliver stays visible. Nothing caps the width above a level of 1.
  return std::max(level * 20, 2.0);
}

ui::Color BatteryGlyph::fillColor(double level) {
  // The bound is inclusive: a floor of 20% is drawn red, one of 25% orange.
  return level <= 0.2 ? ui::Color::red() : ui::Color::orange();
}

ui::View BatteryGlyph::body() const {
  const ui::DynamicColor line = ui::DynamicColor::primaryLabel().withAlpha(0.5);
  // The height of 9 plus 2 of padding above and below makes up the outline's 13.
  const ui::View fill =
      ui::RoundedRectangle(1.5).fill(fillColor(level)).frame(fillWidth(level), 9).padding(2);
  const ui::View battery = ui::RoundedRectangle(3).strokeBorder(line, 1).frame(26, 13).overlay(
      fill, ui::Alignment::leading());
  return ui::HStack({.spacing = 1, .alignment = ui::Alignment::center()},
                    {battery, ui::Capsule().fill(line).frame(2, 5)})
      .animation(tileSpring(), ui::Key(level));
}

// Knows nothing of the floor: the caller decides whether the button is enabled and what a press
// does.
ui::View StepButton::body() const {
  return ui::WithState<bool>(false, [button = *this](ui::State<bool> hovered) {
    const ui::View label =
        ui::SymbolImage(button.symbol)
            .font(ui::Font::system(10, ui::FontWeight::bold))
            .foregroundColor(ui::DynamicColor::primaryLabel())
            .frame(22, 22)
            .background(ui::Circle().fill(
                ui::DynamicColor::primaryLabel().withAlpha(*hovered ? 0.12 : 0.06)))
            .contentShape(ui::Shape::circle());
    const ui::View view = ui::Button(
                              [action = button.action] {
                                expectMainThread("StepButton.action");
                                if (action) action();
                              },
                              label)
                              .buttonStyle(ui::PlainButtonStyle())
                              .disabled(!button.isEnabled)
                              .opacity(button.isEnabled ? 1 : 0.4);
    return onHoverTracked(view, [hovered](bool inside) { hovered.set(inside); });
  });
}

std::string BatteryFloor::caption(const KeepAwake& keepAwake) {
  // The level is that of the first source reporting a charge, on mains power too, whereas the lid
  // mode ends only on battery.
  const auto charge = keepAwake.batteryLevel();
  if (!charge) return "Turns off at this charge";
  return "Turns off here · now " + std::to_string(*charge) + "%";
}

// Only the sign of the direction counts, and zero counts as up. At a floor of 5 the minus button
// is disabled, at 50 the plus button.
bool BatteryFloor::canStep(const KeepAwake& keepAwake, int direction) {
  const std::int64_t floor = keepAwake.batteryFloor.get();
  return direction < 0 ? floor > KeepAwake::kLowestBatteryFloor
                       : floor < KeepAwake::kHighestBatteryFloor;
}

void BatteryFloor::step(KeepAwake& keepAwake, int direction) {
  expectMainThread("BatteryFloor.step");
  // Setting the floor also saves it and, through the subscription made in body(), has the row
  // built again.
  keepAwake.batteryFloor.set(keepAwake.batteryFloor.get() + (direction < 0 ? -kStep : kStep));
}

ui::View BatteryFloor::body() const {
  // The closures capture this local pointer rather than the view value, which may be gone when
  // they run.
  KeepAwake* model = keepAwake;
  return ui::Observing(
      [model](std::function<void()> invalidate) {
        // This subscription reacts to the floor alone; a change of charge does not trigger it, and
        // the caption reads the charge when the content is built.
        return std::make_shared<base::Subscription>(
            model->batteryFloor.observe([invalidate](const std::int64_t&) { invalidate(); }));
      },
      [model] {
        const std::int64_t floor = model->batteryFloor.get();
        const ui::View value =
            ui::Text(std::to_string(floor) + "%")
                .font(ui::Font::system(13, ui::FontWeight::semibold).monospacedDigit())
                .foregroundColor(ui::DynamicColor::primaryLabel())
                .fixedSize();
        // The glyph wants a fraction, so a floor of 35 is passed as 0.35. Both step checks run
        // again at each build, which updates the buttons once a press reaches a limit.
        const ui::View row = ui::HStack(
            {.spacing = 8, .alignment = ui::Alignment::center()},
            {BatteryGlyph{static_cast<double>(floor) / 100}.body(), value, ui::Spacer(4),
             StepButton{"minus", canStep(*model, -1), [model] { step(*model, -1); }}.body(),
             StepButton{"plus", canStep(*model, +1), [model] { step(*model, +1); }}.body()});
        const ui::View captionLine = ui::Text(caption(*model))
                                         .font(ui::Font::system(11))
                                         .foregroundColor(ui::DynamicColor::secondaryLabel())
                                         .fixedSize(false, true);
        return ui::VStack({.spacing = 4, .alignment = ui::Alignment::leading()}, {row, captionLine})
            .padding(12)
            .frame(ui::FrameSpec{.maxWidth = ui::infinity,
                                 .maxHeight = ui::infinity,
                                 .alignment = ui::Alignment::topLeading()})
            .background(
                ui::RoundedRectangle(16).fill(ui::DynamicColor::primaryLabel().withAlpha(0.06)));
      });
}

}  // namespace strandle
