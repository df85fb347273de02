#include "bar/bar_controller.h"

#include "app/main_thread.h"
#include "model/dock_store.h"
#include "platform/platform.h"
#include "platform/screens.h"

namespace strandle {

BarController::BarController(DockStore& store, AppController& app) : store_(store), app_(app) {}

void BarController::rebuild() {
  expectMainThread("BarController.rebuild");
  std::vector<base::Rect> frames;
  for (const platform::Screen& screen : platform::Platform::current().screens().screens())
    frames.push_back({screen.frame.minX(), screen.frame.minY(), screen.frame.width(), height});
  store_.barFrames = std::move(frames);
}

void BarController::hideAll() {
  expectMainThread("BarController.hideAll");
  isShown = false;
  store_.barFrames.clear();
}

void BarController::applyLook() {
  expectMainThread("BarController.applyLook");
}

}  // namespace strandle
