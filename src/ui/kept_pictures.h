#pragma once
// Pictures kept by key in a short list, the least recently asked for first,
// for caches that hold a few derived pictures (a picture's own copies, the
// shadows of windows). Main thread.

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/bitmap.h"

namespace ui {

using KeptPictures = std::vector<std::pair<std::string, Bitmap>>;

// The picture kept under `key`, else the one `make` gives, which is kept.
// `make` runs before the list changes (it may ask the list's owner for
// pictures); past `bound` the oldest goes.
Bitmap keptOrMade(KeptPictures& kept, std::size_t bound, const std::string& key,
                  const std::function<Bitmap()>& make);

}  // namespace ui
