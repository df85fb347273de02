#include "platform/platform.h"

namespace platform {

namespace {
// The installed platform: with the scheduler, the only global state.
Platform* gPlatform = nullptr;
}  // namespace

Platform& Platform::current() {
  if (!gPlatform) throw std::logic_error("no platform installed");
  return *gPlatform;
}

bool Platform::isInstalled() {
  return gPlatform != nullptr;
}

void Platform::install(Platform* platform) {
  gPlatform = platform;
}

}  // namespace platform
