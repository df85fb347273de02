/*
 * Measures a frame's overlap with the platform's screens anew on each call and keeps nothing
 * between calls, so the answer follows a window that moves.
 */
#include "ui/screen_refresh.h"

#include <vector>

#include "platform/platform.h"
#include "platform/screens.h"

namespace ui {

double framesPerSecondOf(std::optional<base::Rect> frame) {
  if (!platform::Platform::isInstalled()) return 60;
  auto& screens = platform::Platform::current().screens();
  const platform::Screen* best = nullptr;
  double most = 0;
  // `best` points into this list, so it must stay alive and unchanged until the rate is read.
  const std::vector<platform::Screen> all = screens.screens();
  if (frame)
    for (const platform::Screen& screen : all) {
      const base::Rect shared = screen.frame.intersection(*frame);
      const double area = shared.isNull() ? 0 : shared.width() * shared.height();
      // Strictly more, from 0: a screen sharing no area is never picked, and on a tie the first
      // listed stays.
      if (area > most) {
        most = area;
        best = &screen;
      }
    }
  if (best) return best->maximumFramesPerSecond;
  if (const auto main = screens.mainScreen()) return main->maximumFramesPerSecond;
  return 60;
}

}  // namespace ui
