#include "app/main_thread.h"
#include "platform/platform.h"
#include "platform/window_server.h"
#include "system/full_screen_watcher.h"
#include "system/thumbnail_service.h"

namespace strandle {

FullScreenWatcher::FullScreenWatcher() = default;

bool ThumbnailService::canCapture() const {
  return platform::Platform::current().windowServer().preflightScreenCaptureAccess();
}

}  // namespace strandle
