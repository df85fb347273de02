#pragma once
// The icons of the favourites' files as Quick Look draws them, kept by path.
// Each favourite is rendered once when it is first watched and again 0.2 s
// after the last change of its file, which a vnode source on its path tells;
// until a rendered icon exists, the workspace's icon of the path stands in.
// The model owns the one cache and hands it the URLs of all favourite items
// at start-up and after every change of the favourites. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/observable.h"
#include "base/task.h"
#include "files/file_url.h"
#include "platform/file_events.h"
#include "platform/workspace.h"

namespace strandle {

class FinderIcons {
 public:
  // The quiet time after a file's last change before it is drawn again.
  static constexpr double kRedrawDelay = 0.2;
  // Icons are asked for at this size in points, at scale 2.
  static constexpr double kIconSize = 64;

  FinderIcons() = default;
  FinderIcons(const FinderIcons&) = delete;
  FinderIcons& operator=(const FinderIcons&) = delete;
  ~FinderIcons();

  // The rendered icons by path; every change tells the views that read icons.
  base::Observable<std::map<std::string, platform::ImageRef>> images;

  // The rendered icon of the URL's path, else the workspace's icon.
  platform::Icon icon(const FileURL& url) const;
  // Follows exactly the paths of `urls`: new paths are watched and drawn,
  // paths no longer listed are forgotten (source, render and icon).
  void watch(const std::vector<FileURL>& urls);

  // Paths with a live vnode source (tests, the dump).
  std::vector<std::string> watchedPaths() const;

 private:
  void watchFile(const FileURL& url);
  void fileChanged(const FileURL& url, unsigned events);
  void redraw(const FileURL& url, double delay);
  base::Task<void> render(FileURL url, double delay);

  std::map<std::string, std::unique_ptr<platform::FileEventSource>> watches_;
  std::map<std::string, base::TaskHandle<void>> drawing_;
  // The event handlers reach the cache only while it lives.
  std::shared_ptr<FinderIcons*> self_ = std::make_shared<FinderIcons*>(this);
};

}  // namespace strandle
