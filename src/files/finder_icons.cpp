/*
 * Keeps a rendered icon for watched file paths and renders again after file events. watch() brings
 * three collections keyed by path, the event sources, the running renders and the finished icons,
 * in line with a list of URLs. An event passes through fileChanged to redraw, which puts a new
 * render in place of the path's pending one; render stores its result in images, where icon()
 * looks first. Event handlers and renders hold weak handles to self_, which find nothing once the
 * object is gone.
 */
#include "files/finder_icons.h"

#include <set>

#include "base/continuation.h"
#include "base/main_thread.h"
#include "platform/platform.h"
#include "platform/quick_look.h"

namespace strandle {

namespace {

constexpr unsigned kEvents = platform::fileevent::kAttrib | platform::fileevent::kWrite |
                             platform::fileevent::kRename | platform::fileevent::kDelete;

}  // namespace

FinderIcons::~FinderIcons() {
  // A render still in its delay reads self_ after waking, so it has to see its cancellation first.
  // One already waiting for Quick Look is stopped by its weak handle.
  for (auto& [path, task] : drawing_) task.cancel();
}

platform::Icon FinderIcons::icon(const FileURL& url) const {
  const std::string path = url.path();
  if (const auto it = images->find(path); it != images->end() && it->second)
    return platform::Icon{0xFF808080, path, it->second};
  return platform::Platform::current().workspace().iconForFile(path);
}

void FinderIcons::watch(const std::vector<FileURL>& urls) {
  expectMainThread("FinderIcons.watch");
  std::set<std::string> wanted;
  for (const FileURL& url : urls) wanted.insert(url.path());

  // A path may be in just one of the three, for example a render whose file gave no source, so all
  // are gathered. The separate set also lets the loop below erase from the maps while it runs.
  std::set<std::string> known;
  for (const auto& [path, source] : watches_) known.insert(path);
  for (const auto& [path, image] : *images) known.insert(path);
  for (const auto& [path, task] : drawing_) known.insert(path);
  for (const std::string& path : known) {
    if (wanted.count(path)) continue;
    watches_.erase(path);  // cancels the source, which closes its descriptor
    if (const auto task = drawing_.find(path); task != drawing_.end()) {
      task->second.cancel();
      drawing_.erase(task);
    }
    // The readers are told also when the path had no icon.
    images.modify([&path](auto& icons) {
      icons.erase(path);
      return true;
    });
  }

  for (const FileURL& url : urls) {
    // A path that got no source earlier is not in watches_, so it is tried and drawn again on each
    // call.
    if (watches_.count(url.path())) continue;
    watchFile(url);
    redraw(url, 0);
  }
}

void FinderIcons::watchFile(const FileURL& url) {
  std::weak_ptr<FinderIcons*> weak = self_;
  auto source = platform::Platform::current().fileEvents().watch(
      url.path(), kEvents, [weak, url](unsigned events) {
        const auto self = weak.lock();
        if (!self) return;
        expectMainThread("FinderIcons event");
        (*self)->fileChanged(url, events);
      });
  if (source) watches_[url.path()] = std::move(source);
}

void FinderIcons::fileChanged(const FileURL& url, unsigned events) {
  if (events & (platform::fileevent::kRename | platform::fileevent::kDelete)) {
    // A save that writes a new file and renames it over the old one: the
    // path is watched anew (when something is there again).
    watches_.erase(url.path());
    watchFile(url);
  }
  // Each event starts the wait again: events at 0, 0.1 and 0.15 s lead to one render, at 0.35 s.
  redraw(url, kRedrawDelay);
}

void FinderIcons::redraw(const FileURL& url, double delay) {
  const std::string path = url.path();
  if (const auto task = drawing_.find(path); task != drawing_.end()) task->second.cancel();
  drawing_[path] = base::runOnMain(render(url, delay));
}

// The URL is taken by value because the task runs on after redraw has returned.
base::Task<void> FinderIcons::render(FileURL url, double delay) {
  if (delay > 0) co_await base::sleep(base::Seconds(delay));
  if (base::isCancelled()) co_return;
  const std::string path = url.path();
  // The cache outlives its render tasks only through this weak handle.
  std::weak_ptr<FinderIcons*> weak = self_;
  const platform::ImageRef image =
      co_await base::withContinuation<platform::ImageRef>([&path](auto resume) {
        platform::Platform::current().quickLook().generateIcon(path, kIconSize, 2,
                                                               std::move(resume));
      });
  // The object may have gone during the wait, so from here on it is reached through the handle
  // alone. A render that gave no image leaves the earlier icon in place.
  const auto self = weak.lock();
  if (!self || !image) co_return;
  auto icons = *(*self)->images;
  icons[path] = image;
  (*self)->images.set(std::move(icons));
}

std::vector<std::string> FinderIcons::watchedPaths() const {
  std::vector<std::string> out;
  for (const auto& [path, source] : watches_) out.push_back(path);
  return out;
}

}  // namespace strandle
