#pragma once
// The capsule push buttons of the settings window in four kinds: plain
// (`normal`), accent-filled (`prominent`), a red label on a neutral pill
// (`destructive`) and a white label on a red pill (`confirm`). Pressed goes
// before hovered; hover comes from the hover tracker, which works in the
// non-activating settings panel. Neither is animated. Main thread.

#include <functional>
#include <string>

#include "ui/color.h"
#include "ui/view.h"

namespace strandle {

struct PillButtonStyle {
  enum class Kind { normal, prominent, destructive, confirm };
  Kind kind = Kind::normal;

  struct Colors {
    ui::DynamicColor label;
    ui::DynamicColor capsule;
  };
  // The label and capsule colours of `kind` in a state.
  static Colors colors(Kind kind, bool isHovered, bool isPressed);

  // The style for a platform button.
  ui::ButtonStyle style() const;
};

// A platform button titled `title` in the pill style of `kind`, labelled for
// accessibility by its title. In a disabled environment it takes no clicks
// and is drawn at 45 %.
ui::View pillButton(std::string title, PillButtonStyle::Kind kind, std::function<void()> action);

}  // namespace strandle
