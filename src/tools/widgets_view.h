#pragma once
// The widgets panel's content: a header with the title and the Edit Widgets
// button and, below it, a message while nothing is shown (looking, none on
// the desktop, or the missing Screen Recording permission), else one block
// per display holding that display's widgets as small pictures at their
// relative positions. A click on a picture opens the widget's app; hovering
// it shows a remove button at its top-left corner. It reads WidgetModel and
// calls back into WidgetController; it keeps no state but hover flags. Built
// by WidgetController as its panel's root. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/desktop_widgets.h"
#include "ui/view.h"

namespace strandle {

struct WidgetModel;
class WidgetController;

struct WidgetTile {
  DesktopWidget widget;
  double scale = 1;
  std::function<void()> action;
  std::function<void()> remove;
  ui::View body() const;
};

struct RemoveButton {
  std::string name;
  std::function<void()> action;
  ui::View body() const;
};

struct EditButton {
  std::function<void()> action;
  ui::View body() const;
};

struct WidgetsView {
  WidgetModel* model = nullptr;
  WidgetController* controller = nullptr;

  // The widgets grouped by the display under each one's centre (0: none),
  // groups ordered by their leftmost widget.
  static std::vector<std::vector<DesktopWidget>> displayGroups(
      const std::vector<DesktopWidget>& widgets);
  // The message under the header while no widget is shown; none when some are.
  static std::vector<std::string> message(bool hasLooked, bool canCapture);
  ui::View body() const;
};

}  // namespace strandle
