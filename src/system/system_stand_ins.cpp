/*
 * Defines the full-screen watcher's default constructor, which adds no steps of its own.
 */
#include "app/main_thread.h"
#include "platform/platform.h"
#include "platform/window_server.h"
#include "system/full_screen_watcher.h"

namespace strandle {

FullScreenWatcher::FullScreenWatcher() = default;

}  // namespace strandle
