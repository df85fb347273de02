#pragma once
// Small file-system helpers the DerivedData model and its icon finders share:
// path components as the Mac's path strings take them apart, directory
// listings that skip hidden entries, the packages the file manager shows as
// one file, and image files as the finders load them.
//
// Listings come in name order. A Mac lists a folder in whatever order its
// file system keeps; name order is one such order and keeps every run the
// same, which the stable sorts over listings rely on.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/bitmap.h"

namespace strandle::files {

// The last component of a path string, trailing slashes ignored ("Foo.xcodeproj").
std::string lastPathComponent(std::string_view path);
// The string without its last extension ("Foo.xcodeproj" -> "Foo"); a name
// that only starts with a dot keeps it.
std::string deletingPathExtension(std::string_view name);
// The last component without its extension.
std::string baseName(const std::filesystem::path& url);
// The extension without its dot ("" when none); `lowered` folds ASCII case.
std::string pathExtension(const std::filesystem::path& url, bool lowered = false);
std::string lowercased(std::string_view text);

// A path string as a folder path without trailing slashes, lexically normal.
std::filesystem::path normalFolder(const std::filesystem::path& path);
// The folder that holds a path string (the path with its last component removed).
std::filesystem::path containingFolder(std::string_view path);

bool isHidden(const std::filesystem::path& url);
// A directory the file manager shows and treats as one file (an app, a
// project, an icon bundle).
bool isPackage(const std::filesystem::path& url);

// The entries of a folder without hidden ones, in name order; empty when it
// cannot be listed.
std::vector<std::filesystem::path> listing(const std::filesystem::path& folder);
// The same entries, each with the type its listing gave (a link as a link),
// so that asking whether one is a folder costs no further look at the disk.
std::vector<std::filesystem::directory_entry> listingEntries(const std::filesystem::path& folder);

// Loads an image file of any format the icon finders meet (image_decoders.h).
// None when the file is missing, malformed or holds another format.
std::optional<ui::Bitmap> loadImage(const std::filesystem::path& url);

}  // namespace strandle::files
