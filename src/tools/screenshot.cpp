/*
 * Turns a capture mode into arguments for the system's capture program and launches it as a child
 * process. Menu items end in capture(), which asks arguments() for the list at the click, so the
 * screen is the one under the pointer then. Nothing is kept between calls.
 */
#include "tools/screenshot.h"

#include "panelkit/menu_action.h"
#include "platform/events.h"
#include "platform/platform.h"
#include "platform/processes.h"
#include "platform/screens.h"

namespace strandle {

namespace Screenshot {

std::vector<std::string> arguments(Mode mode) {
  switch (mode) {
    case Mode::areaOrWindow:
      return {"-i", "-c"};
    case Mode::window:
      return {"-i", "-W", "-c"};
    case Mode::thisScreen:
      return {"-c", "-D", std::to_string(screenNumberUnderPointer())};
    case Mode::toolbar:
      return {"-i", "-U", "-u"};
  }
  // Reached only with a value outside the enumeration, as each mode returns above.
  return {};
}

void capture(Mode mode) {
  std::vector<std::string> command{kCaptureProgram};
  for (auto& argument : arguments(mode)) command.push_back(std::move(argument));
  // The capture program runs its interaction by itself; neither its exit
  // status nor a launch failure is looked at.
  platform::Platform::current().processes().run(command, [](const platform::ChildResult&) {});
}

platform::Menu menu() {
  // Each item copies its mode, so it works after this function has returned.
  const auto item = [](std::string title, Mode mode) {
    return MenuAction::item(std::move(title), [mode] { capture(mode); });
  };
  platform::Menu menu;
  menu.items.push_back(item("Capture Area or Window", Mode::areaOrWindow));
  menu.items.push_back(item("Capture Window", Mode::window));
  menu.items.push_back(item("Capture This Screen", Mode::thisScreen));
  menu.items.push_back(platform::MenuItem::separator());
  menu.items.push_back(item("Screenshot Toolbar…", Mode::toolbar));
  return menu;
}

}  // namespace Screenshot

int screenNumberUnderPointer() {
  auto& platform = platform::Platform::current();
  const base::Point p = platform.events().mouseLocation();
  const auto screens = platform.screens().screens();
  // The first screen that holds the point wins; index 0 gives number 1, index 1 gives 2.
  for (std::size_t i = 0; i < screens.size(); ++i)
    if (screens[i].frame.contains(p)) return static_cast<int>(i) + 1;
  return 1;
}

}  // namespace strandle
