#include "barview/island_glass.h"

#include "base/main_thread.h"
#include "base/main_thread_release.h"
#include "panelkit/bar_glass.h"

namespace strandle {

std::shared_ptr<BarGlass> IslandGlass::make() {
  auto glass = base::makeMainThreadShared<BarGlass>();
  glass->passesClicks = true;
  return glass;
}

void IslandGlass::update(BarGlass& glass) const {
  expectMainThread("IslandGlass.update");
  // Changes the style and re-applies the blur only for a new kind.
  glass.setGlassKind(kind);
  // Re-applies the blur only when the radius asked for changed.
  glass.setBlurRadius(blur);
  glass.cornerRadius = cornerRadius;
}

ui::View IslandGlass::body() const {
  const IslandGlass self = *this;
  return ui::Representable([] { return std::static_pointer_cast<ui::NativeView>(make()); },
                           [self](ui::NativeView& view) {
                             if (auto* glass = dynamic_cast<BarGlass*>(&view)) self.update(*glass);
                           });
}

}  // namespace strandle
