/*
 * Brings the desktop picture of one screen into memory and draws it, with the bar's glass, behind
 * the settings previews. `refresh` picks the screen and remembers its file, `load` waits while
 * `decode` makes the small copy on another thread, and `setImage` stores it back on the main
 * thread and signals. `desktopBackground` listens to that signal, so a view shown before the load
 * ends changes from the gradient to the picture by itself.
 */
#include "settings/desktop_picture.h"

#include <algorithm>

#include "base/main_thread_release.h"
#include "base/scheduler.h"
#include "panelkit/bar_glass.h"
#include "panelkit/glass.h"
#include "platform/desktop_pictures.h"
#include "platform/events.h"
#include "platform/platform.h"
#include "platform/screens.h"

namespace strandle {

using namespace ui;

namespace {

// Takes the path by value so that the coroutine owns its text while it runs on the other thread.
base::Task<platform::ImageRef> decode(std::string path) {
  co_return DesktopPicture::thumbnail(path);
}

// The screen under the pointer, else the main one.
std::optional<platform::Screen> screenUnderPointer() {
  auto& mac = platform::Platform::current();
  const base::Point pointer = mac.events().mouseLocation();
  for (const platform::Screen& screen : mac.screens().screens())
    if (platform::mouseInRect(pointer, screen.frame)) return screen;
  return mac.screens().mainScreen();
}

}  // namespace

DesktopPicture& DesktopPicture::shared() {
  return base::Scheduler::current().processShared<DesktopPicture>();
}

// Without a platform, a screen or a picture file it returns early, and the picture on show stays.
// The file is remembered before its load ends, so one that could not be decoded is not tried again
// until another file has been asked for.
void DesktopPicture::refresh() {
  if (!platform::Platform::isInstalled()) return;
  platform::DesktopPictures* pictures = platform::Platform::current().desktopPictures();
  if (!pictures) return;
  const auto screen = screenUnderPointer();
  if (!screen) return;
  const auto url = pictures->desktopImageURL(*screen);
  if (!url || url == url_) return;
  url_ = url;
  // The older load must be cancelled first: its decoding may finish after the newer one and would
  // then replace the newer picture.
  loading_.cancel();
  loading_ = base::runOnMain(load(weakFactory_.weak(), *url));
}

// Static, with a weak pointer, because the object may be gone by the time the decoding ends.
base::Task<void> DesktopPicture::load(base::WeakPtr<DesktopPicture> self, std::string path) {
  // Decoded on a thread of its own, which a cancel of this load does not stop.
  auto decoding = base::detached(base::QoS::userInitiated, decode(std::move(path)));
  platform::ImageRef picture = co_await decoding.value();
  // Tested after the wait, since a cancelled load still gets its decoded picture and must drop it
  // here.
  if (base::isCancelled()) co_return;
  if (DesktopPicture* picture_ = self.get()) picture_->setImage(std::move(picture));
}

platform::ImageRef DesktopPicture::thumbnail(const std::string& path) {
  if (!platform::Platform::isInstalled()) return nullptr;
  platform::DesktopPictures* pictures = platform::Platform::current().desktopPictures();
  return pictures ? pictures->thumbnail(path, kMaxPixelSize) : nullptr;
}

void DesktopPicture::setImage(platform::ImageRef picture) {
  // Also covers a first load that produced nothing: null equals the initial null, so no observer
  // is told.
  if (picture == source_) return;
  source_ = picture;
  if (picture) {
    Bitmap bitmap = Bitmap::fromImage(picture);
    // A picture that gives no usable bitmap counts as none, which brings the gradient back.
    image_ = bitmap ? std::optional<Bitmap>(bitmap) : std::nullopt;
  } else {
    image_.reset();
  }
  changed_.emit();
}

View desktopBackground() {
  DesktopPicture* picture = &DesktopPicture::shared();
  return Observing(
      [picture](std::function<void()> invalidate) -> std::shared_ptr<void> {
        return std::make_shared<base::Subscription>(picture->observe(invalidate));
      },
      [picture] {
        if (const auto& image = picture->image()) {
          const Bitmap bitmap = *image;
          return GeometryReader([bitmap](GeometryProxy proxy) {
            const base::Size pic = bitmap.size();
            // The larger ratio fills both directions. A 1400 by 875 picture in a space of 600 by
            // 136 gives 0.43 and 0.16; at 0.43 it becomes 600 by 375 and is moved up by 239, so
            // its lowest 136 points fill the space. The floor of 1 avoids dividing by zero.
            const double scale = std::max(proxy.size.width / std::max(1.0, pic.width),
                                          proxy.size.height / std::max(1.0, pic.height));
            const double w = pic.width * scale, h = pic.height * scale;
            return View(Image(bitmap).resizable().interpolation(Interpolation::medium))
                .frame(w, h)
                .offset((proxy.size.width - w) / 2, proxy.size.height - h)
                .frame(proxy.size.width, proxy.size.height, Alignment::topLeading());
          });
        }
        return Fill(LinearGradient{{{Color::rgb(0.13, 0.3, 0.72), 0},
                                    {Color::rgb(0.5, 0.3, 0.75), 0.5},
                                    {Color::rgb(0.93, 0.55, 0.42), 1}},
                                   UnitPoint::topLeading(),
                                   UnitPoint::bottomTrailing()});
      });
}

View PreviewGlassShape::body() const {
  // In this case the glass kind, blur and corner radius have no effect.
  if (!drawsGlass()) return Rectangle().fill(Material::regular);
  const GlassKind k = kind;
  const double b = blur;
  const double radius = cornerRadius;
  return Representable(
      [] {
        auto glass = base::makeMainThreadShared<BarGlass>();
        glass->passesClicks = true;
        return std::static_pointer_cast<NativeView>(glass);
      },
      [k, b, radius](NativeView& view) {
        auto& glass = static_cast<BarGlass&>(view);
        glass.setGlassKind(k);
        // An unchanged blur is not applied again.
        const std::optional<double> held = glass.blurRadius();
        // The held radius has to be read before this call, or the comparison below would find no
        // difference. A view that holds none yet gets its blur applied too.
        glass.setBlurRadius(b);
        if (!held || *held != b) glass.applyBlur();
        glass.cornerRadius = radius;
      });
}

}  // namespace strandle
