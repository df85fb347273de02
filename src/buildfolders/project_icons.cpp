// The project icon finders: the icon of an app built into a DerivedData
// folder, else an icon among the project's own files. They keep nothing,
// never touch the model, report no failure (each leads to the next fallback)
// and run in the model's background tasks.

#include <cairo.h>

#include <algorithm>
#include <functional>

#include "base/continuation.h"
#include "buildfolders/derived_data.h"
#include "buildfolders/file_helpers.h"
#include "platform/platform.h"
#include "platform/plist.h"
#include "platform/quick_look.h"
#include "platform/workspace.h"
#include "ui/shape.h"

namespace fs = std::filesystem;

namespace strandle {

namespace {

constexpr const char* kBuildProducts = "Build/Products";
constexpr const char* kAppExtension = "app";
constexpr const char* kIconSuffix = ".icns";
// An entry this deep below the project's folder is not looked at, nor below it.
constexpr int kDeepestLevel = 6;
// The walk ends when it finds more icon sets than this.
constexpr std::size_t kMostIconSets = 3;
// What an icon bundle's thumbnail is asked for at: points and pixels a point.
constexpr double kThumbnailSide = 64, kThumbnailScale = 2;

bool anythingAt(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

std::optional<platform::PlistDict> readDictionary(const fs::path& path) {
  auto value = platform::readPlistFile(path.string());
  if (!value || !value->isDict()) return std::nullopt;
  return *value->dict();
}

// A list of strings, or none when the value is anything else.
std::optional<std::vector<std::string>> strings(const platform::PlistValue* value) {
  if (!value || !value->isArray()) return std::nullopt;
  std::vector<std::string> out;
  for (const platform::PlistValue& item : *value->array()) {
    if (!item.isString()) return std::nullopt;
    out.push_back(*item.string());
  }
  return out;
}

// The icon names a flat (device or simulator) app lists.
std::vector<std::string> flatIconNames(const platform::PlistDict& info) {
  std::vector<std::string> names;
  const platform::PlistValue root(info);
  if (const auto* icons = root.find("CFBundleIcons"))
    if (const auto* primary = icons->find("CFBundlePrimaryIcon"))
      if (auto files = strings(primary->find("CFBundleIconFiles")))
        names.insert(names.end(), files->begin(), files->end());
  if (auto files = strings(root.find("CFBundleIconFiles")))
    names.insert(names.end(), files->begin(), files->end());
  return names;
}

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// What the walk does after an entry.
enum class NextStep { goOn, skipDescendants, stop };

// Goes through `folder` as the file manager's enumerator does: depth first,
// each entry before its contents, hidden entries and package contents
// skipped; `level` 1 is a direct child. Returns false once told to stop.
bool walk(const fs::path& folder, int level,
          const std::function<NextStep(const fs::path&, int level)>& visit) {
  for (const fs::path& entry : files::listing(folder)) {
    const NextStep next = visit(entry, level);
    if (next == NextStep::stop) return false;
    std::error_code ec;
    const bool descend = next == NextStep::goOn &&
                         fs::is_directory(fs::symlink_status(entry, ec)) &&
                         !files::isPackage(entry);
    if (descend && !walk(entry, level + 1, visit)) return false;
  }
  return true;
}

// What the walk through the project's folder found, in walk order.
struct ProjectFiles {
  std::vector<fs::path> iconFiles, iconBundles, iconSets;
};

ProjectFiles walkProject(const std::string& projectPath) {
  ProjectFiles found;
  const fs::path root = files::containingFolder(projectPath);
  std::error_code ec;
  if (root.empty() || !fs::is_directory(root, ec)) return found;
  walk(root, 1, [&](const fs::path& entry, int level) {
    if (level > kDeepestLevel) return NextStep::skipDescendants;
    const std::string extension = files::pathExtension(entry);
    if (extension == "icns") {
      found.iconFiles.push_back(entry);
    } else if (extension == "icon") {
      found.iconBundles.push_back(entry);
      return NextStep::skipDescendants;
    } else if (extension == "appiconset") {
      found.iconSets.push_back(entry);
      return found.iconSets.size() > kMostIconSets ? NextStep::stop : NextStep::skipDescendants;
    }
    return NextStep::goOn;
  });
  return found;
}

// The icon bundle whose thumbnail is asked for: the first named "AppIcon",
// else the first.
std::optional<fs::path> chosenIconBundle(const ProjectFiles& found) {
  if (found.iconBundles.empty()) return std::nullopt;
  const auto named =
      std::find_if(found.iconBundles.begin(), found.iconBundles.end(),
                   [](const fs::path& url) { return files::baseName(url) == "AppIcon"; });
  return named == found.iconBundles.end() ? found.iconBundles.front() : *named;
}

// After the icon bundle: the largest bitmap of the icon sets, rounded, else
// the first ".icns" file that loads, the project's own name first.
std::optional<IconImage> iconSetOrFile(const ProjectFiles& found, const std::string& projectPath) {
  std::vector<fs::path> bitmaps;
  for (const fs::path& set : found.iconSets)
    for (const fs::path& entry : files::listing(set)) {
      const std::string extension = files::pathExtension(entry, true);
      if (extension == "png" || extension == "jpg" || extension == "jpeg" || extension == "heic")
        bitmaps.push_back(entry);
    }
  if (auto image = DerivedData::largestImage(bitmaps)) return DerivedData::roundedIcon(*image);

  std::vector<fs::path> iconFiles = found.iconFiles;
  const std::string name = files::deletingPathExtension(files::lastPathComponent(projectPath));
  std::stable_sort(iconFiles.begin(), iconFiles.end(), [&](const fs::path& a, const fs::path& b) {
    return DerivedData::projectNameFirst(a, b, name);
  });
  for (const fs::path& file : iconFiles)
    if (auto image = files::loadImage(file)) return *image;
  return std::nullopt;
}

}  // namespace

base::Task<std::optional<IconImage>> DerivedData::findIcon(URL folder, std::string projectPath) {
  if (auto icon = builtAppIcon(folder, projectPath)) co_return icon;
  const ProjectFiles found = walkProject(projectPath);
  if (const auto bundle = chosenIconBundle(found))
    if (auto image = co_await thumbnail(*bundle)) co_return image;
  co_return iconSetOrFile(found, projectPath);
}

std::optional<IconImage> DerivedData::builtAppIcon(const URL& folder,
                                                   const std::string& projectPath) {
  std::vector<URL> configurations = files::listing(folder / kBuildProducts);
  sortNewestFirst(configurations);
  std::vector<URL> candidates;
  for (const URL& configuration : configurations) {
    std::vector<URL> apps;
    for (const URL& entry : files::listing(configuration))
      if (files::pathExtension(entry) == kAppExtension) apps.push_back(entry);
    sortNewestFirst(apps);
    candidates.insert(candidates.end(), apps.begin(), apps.end());
  }
  const std::string name = files::deletingPathExtension(files::lastPathComponent(projectPath));
  std::stable_sort(candidates.begin(), candidates.end(),
                   [&](const URL& a, const URL& b) { return projectNameFirst(a, b, name); });
  for (const URL& app : candidates)
    if (auto icon = bundleIcon(app)) return icon;
  return std::nullopt;
}

std::optional<IconImage> DerivedData::bundleIcon(const URL& bundle) {
  if (anythingAt(bundle / "Contents/Info.plist")) {
    // A Mac app: its icon file, or its compiled asset catalogue, only has to
    // exist; the workspace draws the app's icon.
    const auto info = readDictionary(bundle / "Contents/Info.plist");
    if (!info) return std::nullopt;
    const platform::PlistValue root(*info);
    std::optional<std::string> name;
    if (const auto* file = root.find("CFBundleIconFile"); file && file->isString())
      name = file->string();
    else if (const auto* named = root.find("CFBundleIconName"); named && named->isString())
      name = named->string();
    if (!name) return std::nullopt;
    if (!name->ends_with(kIconSuffix)) *name += kIconSuffix;
    if (anythingAt(bundle / "Contents/Resources" / *name) ||
        anythingAt(bundle / "Contents/Resources/Assets.car"))
      return platform::Platform::current().workspace().iconForFile(bundle.string());
    return std::nullopt;
  }

  // A flat app, as built for devices and simulators: its largest listed bitmap.
  const auto info = readDictionary(bundle / "Info.plist");
  if (!info) return std::nullopt;
  const std::vector<std::string> names = flatIconNames(*info);
  std::vector<URL> bitmaps;
  for (const URL& entry : files::listing(bundle))
    if (files::pathExtension(entry, true) == "png") bitmaps.push_back(entry);
  std::vector<URL> candidates;
  for (const URL& bitmap : bitmaps) {
    const std::string file = bitmap.filename().string();
    if (std::any_of(names.begin(), names.end(),
                    [&](const std::string& name) { return startsWith(file, name); }))
      candidates.push_back(bitmap);
  }
  if (candidates.empty())
    for (const URL& bitmap : bitmaps)
      if (startsWith(files::lowercased(bitmap.filename().string()), "appicon"))
        candidates.push_back(bitmap);
  if (auto image = largestImage(candidates)) return roundedIcon(*image);
  return std::nullopt;
}

std::optional<IconImage> DerivedData::projectIcon(const std::string& projectPath,
                                                  const Thumbnailer& thumbnail) {
  const ProjectFiles found = walkProject(projectPath);
  if (const auto bundle = chosenIconBundle(found); bundle && thumbnail)
    if (auto image = thumbnail(*bundle)) return image;
  return iconSetOrFile(found, projectPath);
}

base::Task<std::optional<IconImage>> DerivedData::thumbnail(URL file) {
  const platform::ImageRef image =
      co_await base::withContinuation<platform::ImageRef>([&file](auto resume) {
        platform::Platform::current().quickLook().generateThumbnail(
            file.string(), kThumbnailSide, kThumbnailScale, std::move(resume));
      });
  if (!image) co_return std::nullopt;
  ui::Bitmap bitmap = ui::Bitmap::fromImage(image, kThumbnailScale);
  if (!bitmap) co_return std::nullopt;
  co_return IconImage{std::move(bitmap)};
}

std::optional<ui::Bitmap> DerivedData::largestImage(const std::vector<URL>& urls) {
  std::vector<ui::Bitmap> loaded;
  for (const URL& url : urls)
    if (auto image = files::loadImage(url)) loaded.push_back(std::move(*image));
  std::optional<ui::Bitmap> best;
  double bestArea = 0;
  for (const ui::Bitmap& image : loaded) {
    const double area = image.size().width * image.size().height;
    if (!best || area > bestArea) {
      best = image;
      bestArea = area;
    }
  }
  return best;
}

ui::Bitmap DerivedData::roundedIcon(const ui::Bitmap& image) {
  const double side = std::min(image.size().width, image.size().height);
  if (!(side > 0)) return image;
  const double scale = image.scale();
  const int pixels = std::max(1, static_cast<int>(side * scale + 0.5));
  ui::Bitmap out = ui::Bitmap::create(pixels, pixels, scale);
  cairo_t* cr = cairo_create(out.surface());
  cairo_scale(cr, scale, scale);
  ui::addRoundedRect(cr, {0, 0, side, side}, 2 * side / 9, ui::CornerCurve::circular);
  cairo_clip(cr);
  // The whole picture into the square: a wide one is squeezed.
  cairo_scale(cr, side / image.size().width, side / image.size().height);
  cairo_scale(cr, 1 / scale, 1 / scale);
  cairo_set_source_surface(cr, image.surface(), 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(out.surface());
  return out;
}

void DerivedData::sortNewestFirst(std::vector<URL>& urls) {
  std::vector<std::pair<fs::file_time_type, URL>> keyed;
  for (const URL& url : urls) keyed.emplace_back(modificationDate(url), url);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  for (std::size_t i = 0; i < urls.size(); ++i) urls[i] = keyed[i].second;
}

fs::file_time_type DerivedData::modificationDate(const URL& url) {
  std::error_code ec;
  const fs::file_time_type date = fs::last_write_time(url, ec);
  return ec ? fs::file_time_type::min() : date;
}

bool DerivedData::projectNameFirst(const URL& a, const URL& b, const std::string& name) {
  return files::baseName(a) == name && files::baseName(b) != name;
}

}  // namespace strandle
