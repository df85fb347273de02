#pragma once
// The build-folder cleaner's model. It lists the sub-folders of the build
// tool's DerivedData folder (one per project built, plus the shared module
// cache), knows for each its project, whether that project still exists,
// the space it takes on disk and, where one is found, the project's app
// icon; it deletes folders for good on request and, when the user turned
// that on, deletes by itself the folders of projects that are gone.
//
// One instance, made by the cleaner's panel controller, confined to the main
// thread. Every listing, measurement, icon search and deletion runs off the
// main thread, never on a thread of its own per folder: the scan and the
// sizes on one lane (a few helper threads join in on a large folder's walk),
// the icon searches on a second and the deletions on a third, so that an
// icon or a deletion never waits for a measurement. Results are applied
// back on the main thread, and dropped when the load or icon pass that
// asked for them was replaced meanwhile. An arriving size or icon changes
// its own entry of the map, not the whole map.
//
// Deletion never leaves the DerivedData folder: only a real directory (not
// a link) directly inside the folder the list was read from is removed, and
// that folder is never the home folder, a folder holding it, "/" or a volume
// root, links resolved (see `safeLocation`); no other folder stands in for a
// refused one. A folder that could not be deleted is listed again, also
// after a deletion cut short by a quit or a kill: its "info.plist" goes last,
// and waits beside the folder, where the scan reads it, while the folder
// itself goes.
//
//   DerivedData model;
//   model.reload();                       // scan, then sizes and icons
//   model.deleteFolders({model.folders()->front()});
//   model.setCleansLeftovers(true);       // deletes the current leftovers

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/dispatch.h"
#include "base/observable.h"
#include "base/observable_map.h"
#include "base/task.h"
#include "base/time.h"
#include "base/weak.h"
#include "buildfolders/derived_data_folder.h"
#include "buildfolders/icon_image.h"

namespace strandle {

class DerivedData {
 public:
  using URL = std::filesystem::path;
  // Folder urls in the order of their text: every url comes from the same
  // listing, and a lookup (one per row in view for every size that arrives)
  // then compares bytes rather than path components.
  struct ByText {
    bool operator()(const URL& a, const URL& b) const { return a.native() < b.native(); }
  };
  using Sizes = std::map<URL, std::int64_t, ByText>;
  using Icons = std::map<URL, IconImage, ByText>;

  // The user-defaults key of the automatic clean-up.
  static constexpr const char* kCleansLeftoversKey = "xcodeCleansLeftovers";
  static constexpr const char* kModuleCacheName = "ModuleCache.noindex";

  // Deletes folders for good off the main thread; gives back those still on
  // disk afterwards. `removeFolders` unless a test hands another.
  using Remover = std::function<std::vector<URL>(const std::vector<URL>&, const URL&)>;
  // Measures one folder off the main thread. Unless a test hands another
  // (empty), the model's own walkers, kept from one folder to the next.
  using Measurer = std::function<std::int64_t(const URL&)>;

  explicit DerivedData(Remover remover = &DerivedData::removeFolders, Measurer measurer = {});
  ~DerivedData();
  DerivedData(const DerivedData&) = delete;
  DerivedData& operator=(const DerivedData&) = delete;

  // --- Observed state (main thread) ---
  // Views observe these; only the model sets them.
  // The folders in display order.
  base::Observable<std::vector<DerivedDataFolder>>& folders() { return folders_; }
  // Bytes allocated below each listed folder, filled one at a time after a
  // scan. A row watches its own entry.
  base::ObservableMap<URL, std::int64_t, ByText>& sizes() { return sizes_; }
  // Icons found so far; kept across loads, never pruned.
  base::ObservableMap<URL, IconImage, ByText>& icons() { return icons_; }
  // From the start of a reload until its list is applied.
  base::Observable<bool>& isLoading() { return isLoading_; }
  // Set it with `setCleansLeftovers`.
  base::Observable<bool>& cleansLeftovers() { return cleansLeftovers_; }
  // When the last reload started (the distant past before the first).
  base::Date loadDate() const { return loadDate_; }
  // The sum of `sizes`.
  std::int64_t totalSize() const;

  // --- Operations (main thread) ---
  // Cancels the running load and starts a new one; returns at once.
  void reload();
  // Takes the folders (matched by url) out of the list at once, animated, and
  // deletes their directories for good in the background; returns at once.
  // When one of them is still there afterwards, the list is loaded again
  // (without the automatic clean-up, which would only fail again).
  void deleteFolders(const std::vector<DerivedDataFolder>& folders);
  // Deletes every listed leftover; nothing when there is none.
  void cleanLeftovers();
  // Stores the setting (also an unchanged value) and, when on, deletes the
  // leftovers listed now; it never loads the list itself.
  void setCleansLeftovers(bool on);
  // Cancels the running icon pass and searches icons for `folders`.
  void loadIcons(const std::vector<DerivedDataFolder>& folders);

  // --- File work, any thread; none touches a model ---
  // The DerivedData folder: the build tool's custom location (a leading
  // tilde expanded) when it has one, else Library/Developer/Xcode/DerivedData
  // in the home folder. Whether it exists or is safe is not checked here.
  static URL location();
  // `location()` when it is safe to list and delete inside (see
  // `unsafeLocationReason`), else none (and a log line why, unless the folder
  // is simply missing). A refused location is never replaced by another.
  static std::optional<URL> safeLocation();
  // Why `path` must not be the DerivedData folder, or none when it may: it
  // must be an absolute path to an existing folder that is neither "/", a
  // volume root, `home` nor a folder holding `home` (links resolved).
  static std::optional<std::string> unsafeLocationReason(const URL& path, const URL& home);
  // The folders of `root` (default: `safeLocation()`) in display order;
  // empty when it cannot be listed or there is no safe location.
  static std::vector<DerivedDataFolder> scan();
  static std::vector<DerivedDataFolder> scan(const URL& root);
  // One listed entry of the root as a folder, or none when it is not one.
  // The entry brings the type its listing gave (a link as a link).
  static std::optional<DerivedDataFolder> readFolder(const std::filesystem::directory_entry& entry);
  // Bytes allocated by everything below `folder` (0 when it is gone).
  static std::int64_t folderSize(const URL& folder);
  // Display order: folders with a project first, then by name as the file
  // manager orders names; stable.
  static void sortFolders(std::vector<DerivedDataFolder>& folders);
  // Whether `url` may be deleted as a folder of `root`: a directory, not a
  // link, whose parent is `root` itself.
  static bool isDeletable(const URL& url, const URL& root);
  // Deletes each deletable url for good, going on after a failure; gives
  // back the deletable urls that are still there afterwards.
  static std::vector<URL> removeFolders(const std::vector<URL>& urls, const URL& root);
  // Deletes one folder for good, `removed` told after every entry that went;
  // false when it is still there afterwards, logged with whether the scan
  // lists it again (its "info.plist", kept to the last, is back or waits
  // beside it).
  static bool removeFolder(const URL& url, const std::function<void()>& removed = {});

  // --- Icons (project_icons.cpp) ---
  // Quick Look in the finders' place: gives a thumbnail of a file, if it can.
  using Thumbnailer = std::function<std::optional<IconImage>(const URL&)>;
  // The icon of one folder: the built app's, else the project's own, an
  // icon bundle's as Quick Look's thumbnail (asked for asynchronously).
  static base::Task<std::optional<IconImage>> findIcon(URL folder, std::string projectPath);
  // The icon of the apps built into `folder` under "Build/Products".
  static std::optional<IconImage> builtAppIcon(const URL& folder, const std::string& projectPath);
  // The icon among the project's own files: icon bundles (through
  // `thumbnail`; none without one), icon sets, ".icns" files.
  static std::optional<IconImage> projectIcon(const std::string& projectPath,
                                              const Thumbnailer& thumbnail = {});
  // The icon of one built app bundle.
  static std::optional<IconImage> bundleIcon(const URL& bundle);
  // Quick Look's thumbnail of a file (64 × 64 points at scale 2), unchanged;
  // none when it has none.
  static base::Task<std::optional<IconImage>> thumbnail(URL file);
  // The loadable image of the largest area; the earliest wins a tie.
  static std::optional<ui::Bitmap> largestImage(const std::vector<URL>& urls);
  // The image as a square of its shorter side with rounded corners (radius
  // 2/9 of the side), stretched to fill it; unchanged when a side is 0.
  static ui::Bitmap roundedIcon(const ui::Bitmap& image);
  // Stable, by modification date, newest first; unreadable dates last.
  static void sortNewestFirst(std::vector<URL>& urls);
  static std::filesystem::file_time_type modificationDate(const URL& url);
  // True when `a`'s base name is `name` and `b`'s is not.
  static bool projectNameFirst(const URL& a, const URL& b, const std::string& name);

 private:
  // `mayCleanUp`: whether the load deletes the leftovers it finds while the
  // setting is on (not when it only checks what a deletion left behind).
  base::Task<void> runLoad(std::optional<URL> root, bool mayCleanUp);
  void startLoad(bool mayCleanUp);
  static base::Task<void> runDeletion(base::WeakPtr<DerivedData> model, base::ThreadId worker,
                                      Remover remover, std::vector<URL> urls, URL root);
  base::Task<void> runIconPass(std::vector<DerivedDataFolder> folders);
  bool isListed(const URL& url) const;

  base::Observable<std::vector<DerivedDataFolder>> folders_;
  // The urls of `folders_`, kept with it: whether a folder is still listed
  // is asked for every size that arrives.
  std::unordered_set<std::string> listed_;
  base::Subscription listedWatch_;
  base::ObservableMap<URL, std::int64_t, ByText> sizes_;
  // The sum of `sizes_`, kept with it: the panel shows it after every size
  // that arrives. An arriving size hands the new sum over; any other change
  // adds the map up again.
  std::int64_t total_ = 0;
  std::optional<std::int64_t> nextTotal_;
  base::Subscription totalWatch_;
  base::ObservableMap<URL, IconImage, ByText> icons_;
  base::Observable<bool> isLoading_{false};
  base::Observable<bool> cleansLeftovers_;
  base::Date loadDate_;
  // The folder the listed folders were read from: the only place deletions reach.
  std::optional<URL> root_;
  base::TaskHandle<void> load_;
  base::TaskHandle<void> iconLoad_;
  Remover remover_;
  // Handed to each measurement, which may outlive the model.
  Measurer measurer_;
  // Where the file work runs, each lane one thing at a time whatever the
  // number of folders: the scan and then the sizes, the icon searches, the
  // deletion batches.
  base::DispatchQueue loadLane_;
  base::DispatchQueue iconLane_;
  base::DispatchQueue deletionLane_;
  base::WeakPtrFactory<DerivedData> weakFactory_{this};
};

}  // namespace strandle
