/*
 * Takes path strings apart and reads folders and image files from disk. The extension and
 * base-name helpers start from lastPathComponent, so a trailing slash does not change their
 * answer. The package test, the listings and the image loader do touch the disk, and a folder or
 * file that cannot be opened gives an empty result there.
 */
#include "buildfolders/file_helpers.h"

#include "buildfolders/image_decoders.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

namespace fs = std::filesystem;

namespace strandle::files {

std::string lastPathComponent(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  // The loop above leaves a lone "/", whose text after the slash would be empty.
  if (path == "/") return "/";
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string deletingPathExtension(std::string_view name) {
  const auto dot = name.rfind('.');
  // The dot at 0 belongs to the name: ".config" stays whole, while "a.tar.gz" becomes "a.tar".
  if (dot == std::string_view::npos || dot == 0) return std::string(name);
  return std::string(name.substr(0, dot));
}

std::string baseName(const fs::path& url) {
  return deletingPathExtension(lastPathComponent(url.string()));
}

std::string lowercased(std::string_view text) {
  std::string out(text);
  // std::tolower is undefined for negative values, which a plain char may hold for non-ASCII
  // bytes.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string pathExtension(const fs::path& url, bool lowered) {
  const std::string name = lastPathComponent(url.string());
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  const std::string ext = name.substr(dot + 1);
  return lowered ? lowercased(ext) : ext;
}

fs::path normalFolder(const fs::path& path) {
  fs::path p = path.lexically_normal();
  // lexically_normal keeps a trailing slash, and parent_path of "/a/b/" would then be "/a/b"
  // instead of "/a".
  std::string s = p.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return fs::path(s);
}

fs::path containingFolder(std::string_view path) {
  return normalFolder(fs::path(std::string(path))).parent_path();
}

bool isHidden(const fs::path& url) {
  const std::string name = url.filename().string();
  return !name.empty() && name.front() == '.';
}

bool isPackage(const fs::path& url) {
  static const std::set<std::string> kPackages = {
      "app",        "appex",     "bundle", "plugin", "kext", "xcodeproj", "xcworkspace",
      "playground", "xcarchive", "icon",   "rtfd",   "pkg",  "mpkg"};
  std::error_code ec;
  // The name is tested first, so other extensions cost no disk access.
  return kPackages.count(pathExtension(url, true)) > 0 && fs::is_directory(url, ec);
}

std::vector<fs::directory_entry> listingEntries(const fs::path& folder) {
  std::vector<fs::directory_entry> out;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return out;
  for (const fs::directory_entry& entry : it)
    if (!isHidden(entry.path())) out.push_back(entry);
  // Entries compare by path, which within one folder means by name.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<fs::path> listing(const fs::path& folder) {
  std::vector<fs::path> out;
  for (const fs::directory_entry& entry : listingEntries(folder)) out.push_back(entry.path());
  return out;
}

std::optional<ui::Bitmap> loadImage(const fs::path& url) {
  std::ifstream in(url, std::ios::binary);
  if (!in) return std::nullopt;
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
  return decodeImage(bytes);
}

}  // namespace strandle::files
