/*
 * Turns the icons of apps and files into bitmaps and keeps one list of sample icons for the
 * process. A file path goes through the workspace to an icon and then through iconBitmap, as do
 * the samples, which are looked up on the first request and handed out by reference afterwards.
 */
#include "settings/icon_bitmaps.h"

#include <algorithm>
#include <array>
#include <map>

#include "base/scheduler.h"
#include "platform/platform.h"
#include "ui/icon_image.h"

namespace strandle {

namespace {

struct IconCache {
  // No value means not looked up yet; an empty list is a finished lookup that found nothing.
  std::optional<std::vector<ui::Bitmap>> samples;
};

IconCache& cache() {
  return base::Scheduler::current().processShared<IconCache>();
}

constexpr std::array<const char*, 10> kSampleApps{
    "com.apple.finder",  "com.apple.Safari",   "com.apple.mail",
    "com.apple.Notes",   "com.apple.iCal",     "com.apple.Music",
    "com.apple.Photos",  "com.apple.Terminal", "com.apple.systempreferences",
    "com.apple.AppStore"};

}  // namespace

ui::Bitmap iconBitmap(const platform::Icon& icon) {
  return ui::iconImage(icon);
}

ui::Bitmap fileIconBitmap(const std::string& path) {
  if (!platform::Platform::isInstalled()) return iconBitmap({});
  return iconBitmap(platform::Platform::current().workspace().iconForFile(path));
}

const std::vector<ui::Bitmap>& sampleIcons() {
  auto& samples = cache().samples;
  if (samples) return *samples;
  samples.emplace();
  if (!platform::Platform::isInstalled()) return *samples;
  auto& workspace = platform::Platform::current().workspace();
  // An app that is not found is skipped, so positions in the result do not match positions in
  // kSampleApps.
  for (const char* bundle : kSampleApps)
    if (const auto path = workspace.urlForApplication(bundle))
      samples->push_back(iconBitmap(workspace.iconForFile(*path)));
  return *samples;
}

}  // namespace strandle
