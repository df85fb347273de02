#pragma once
// Quick Look's thumbnail generator as the program uses it: the icon
// representation of a file (its Finder icon), or its thumbnail (a picture of
// its contents, as an icon bundle's artwork), at a size in points and a
// scale. The request runs on the generator's own threads; the completion
// comes back on the main thread with the picture, or none when there is no
// such representation or the generator reports an error.

#include <functional>
#include <string>

#include "platform/image.h"

namespace platform {

class QuickLook {
 public:
  virtual ~QuickLook() = default;
  // generateBestRepresentation(for:) of a request for the icon type only.
  virtual void generateIcon(const std::string& path, double size, double scale,
                            std::function<void(ImageRef)> completion) = 0;
  // generateBestRepresentation(for:) of a request for the thumbnail type only.
  virtual void generateThumbnail(const std::string& path, double size, double scale,
                                 std::function<void(ImageRef)> completion) = 0;
};

}  // namespace platform
