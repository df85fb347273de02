#pragma once
// The progress of downloads into the favourites. For now it only keeps
// which file URLs it is asked to follow, so that the model can hand it the
// favourites as it will later; the subscriptions and rings come with the
// download progress itself.

#include <set>
#include <string>
#include <vector>

#include "files/file_url.h"

namespace strandle {

class FileProgress {
 public:
  // Makes the followed URLs `urls`.
  void watch(const std::vector<FileURL>& urls) {
    watched_.clear();
    for (const FileURL& url : urls) watched_.insert(url.absoluteString);
    ++watchCalls_;
  }
  const std::set<std::string>& watchedURLs() const { return watched_; }
  int watchCalls() const { return watchCalls_; }

 private:
  std::set<std::string> watched_;
  int watchCalls_ = 0;
};

}  // namespace strandle
