#pragma once
// The icons of the favourites' files, drawn again when a file changes. For
// now it only keeps which paths it is asked to watch, so that the model can
// hand it the favourites as it will later; the rendering and the file
// watches come with the icon cache itself.

#include <set>
#include <string>
#include <vector>

#include "files/file_url.h"

namespace strandle {

class FinderIcons {
 public:
  // Makes the watched paths those of `urls`.
  void watch(const std::vector<FileURL>& urls) {
    watched_.clear();
    for (const FileURL& url : urls) watched_.insert(url.path());
    ++watchCalls_;
  }
  const std::set<std::string>& watchedPaths() const { return watched_; }
  int watchCalls() const { return watchCalls_; }

 private:
  std::set<std::string> watched_;
  int watchCalls_ = 0;
};

}  // namespace strandle
