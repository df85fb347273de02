#include "buildfolders/derived_data.h"

#include <set>
#include <utility>

#include "buildfolders/folder_walk.h"
#include "platform/preferences.h"
#include "ui/animation.h"

namespace strandle {

namespace {

// NSDate's distant past: the year 1, in seconds since 2001.
constexpr base::Date kDistantPast{-63114076800.0};

// The background work, as tasks started on the model's lanes, off the main
// thread like detached tasks but on a lane's one logical thread, whatever
// the number of folders. Each gets plain values and never touches the model.
base::Task<std::vector<DerivedDataFolder>> scanning(std::optional<DerivedData::URL> root) {
  co_return root ? DerivedData::scan(*root) : std::vector<DerivedDataFolder>{};
}

base::Task<std::int64_t> measuring(DerivedData::URL folder, DerivedData::Measurer measurer) {
  co_return measurer(folder);
}

base::Task<std::optional<IconImage>> searchingIcon(DerivedData::URL folder, std::string project) {
  co_return co_await DerivedData::findIcon(std::move(folder), std::move(project));
}

base::Task<std::vector<DerivedData::URL>> removing(DerivedData::Remover remover,
                                                   std::vector<DerivedData::URL> urls,
                                                   DerivedData::URL root) {
  co_return remover(urls, root);
}

void storeCleansLeftovers(const bool& on) {
  platform::UserDefaults::standard().set(DerivedData::kCleansLeftoversKey, on);
}

// A measurer over walker threads of its own, kept from one folder to the next.
DerivedData::Measurer keptWalkers() {
  return [walkers = std::make_shared<FolderWalkers>()](const DerivedData::URL& folder) {
    return walkers->measure(folder);
  };
}

std::int64_t sum(const DerivedData::Sizes& sizes) {
  std::int64_t total = 0;
  for (const auto& [url, size] : sizes) total += size;
  return total;
}

}  // namespace

DerivedData::DerivedData(Remover remover, Measurer measurer)
    : cleansLeftovers_(
          platform::UserDefaults::standard().boolean(kCleansLeftoversKey).value_or(false),
          storeCleansLeftovers),
      loadDate_(kDistantPast),
      remover_(std::move(remover)),
      measurer_(measurer ? std::move(measurer) : keptWalkers()),
      loadLane_("com.tarnell.Morvane.DerivedData.load", base::QoS::utility),
      iconLane_("com.tarnell.Morvane.DerivedData.icons", base::QoS::utility),
      deletionLane_("com.tarnell.Morvane.DerivedData.deletion", base::QoS::utility) {
  // Registered first, so that the views observing the same values find
  // the index and the sum up to date.
  listedWatch_ = folders_.observe([this](const std::vector<DerivedDataFolder>& folders) {
    listed_.clear();
    for (const DerivedDataFolder& folder : folders) listed_.insert(folder.url.native());
  });
  totalWatch_ = sizes_.observe([this](const Sizes& sizes) {
    total_ = nextTotal_ ? *nextTotal_ : sum(sizes);
    nextTotal_.reset();
  });
}

DerivedData::~DerivedData() {
  // Their work on the lanes runs on; the cancelled tasks then drop its
  // results without touching this model.
  load_.cancel();
  iconLoad_.cancel();
}

std::int64_t DerivedData::totalSize() const {
  return total_;
}

bool DerivedData::isListed(const URL& url) const {
  return listed_.count(url.native()) != 0;
}

void DerivedData::reload() {
  startLoad(true);
}

void DerivedData::startLoad(bool mayCleanUp) {
  load_.cancel();
  loadDate_ = base::Date::now();
  isLoading_.set(true);
  load_ = base::runOnMain(runLoad(safeLocation(), mayCleanUp));
}

base::Task<void> DerivedData::runLoad(std::optional<URL> root, bool mayCleanUp) {
  const std::vector<DerivedDataFolder> list =
      co_await base::startTask(scanning(root), loadLane_.thread(), base::QoS::userInitiated)
          .value();
  if (base::isCancelled()) co_return;

  root_ = root;
  folders_.set(list);
  sizes_.modify([this](Sizes& sizes) {
    return std::erase_if(sizes, [this](const auto& entry) { return !isListed(entry.first); }) > 0;
  });
  isLoading_.set(false);
  if (mayCleanUp && cleansLeftovers_.get()) cleanLeftovers();
  loadIcons(list);

  // One folder at a time, so that a large DerivedData does not flood the disk.
  for (const DerivedDataFolder& folder : list) {
    if (!isListed(folder.url)) continue;
    const URL url = folder.url;
    const std::int64_t size =
        co_await base::startTask(measuring(url, measurer_), loadLane_.thread(), base::QoS::utility)
            .value();
    if (base::isCancelled()) co_return;
    // Deleted while it was measured: its size must not come back.
    if (!isListed(url)) continue;
    const auto known = sizes_->find(url);
    if (known != sizes_->end() && known->second == size) continue;
    nextTotal_ = total_ - (known == sizes_->end() ? 0 : known->second) + size;
    sizes_.setEntry(url, size);
  }
}

void DerivedData::loadIcons(const std::vector<DerivedDataFolder>& folders) {
  iconLoad_.cancel();
  iconLoad_ = base::runOnMain(runIconPass(folders));
}

base::Task<void> DerivedData::runIconPass(std::vector<DerivedDataFolder> folders) {
  for (const DerivedDataFolder& folder : folders) {
    if (icons_->count(folder.url) || folder.isLeftover || !folder.projectPath) continue;
    const URL url = folder.url;
    const std::string project = *folder.projectPath;
    const std::optional<IconImage> icon =
        co_await base::startTask(searchingIcon(url, project), iconLane_.thread(),
                                 base::QoS::utility)
            .value();
    if (base::isCancelled()) co_return;
    if (!icon) continue;
    icons_.setEntry(url, *icon);
  }
}

void DerivedData::deleteFolders(const std::vector<DerivedDataFolder>& folders) {
  std::set<URL> urls;
  for (const DerivedDataFolder& folder : folders) urls.insert(folder.url);

  ui::withAnimation(ui::Animation::spring(0.22, 0.85, 0), [&] {
    std::vector<DerivedDataFolder> remaining;
    for (const DerivedDataFolder& folder : folders_.get())
      if (!urls.count(folder.url)) remaining.push_back(folder);
    folders_.set(std::move(remaining));
  });
  sizes_.modify([&urls](Sizes& sizes) {
    std::size_t erased = 0;
    for (const URL& url : urls) erased += sizes.erase(url);
    return erased > 0;
  });

  // Only folders of the list that was read can be deleted; with no list read
  // there is nothing to delete.
  if (!root_ || urls.empty()) return;
  std::vector<URL> doomed(urls.begin(), urls.end());
  base::runOnMain(runDeletion(weakFactory_.weak(), deletionLane_.thread(), remover_,
                              std::move(doomed), *root_));
}

base::Task<void> DerivedData::runDeletion(base::WeakPtr<DerivedData> model, base::ThreadId worker,
                                          Remover remover, std::vector<URL> urls, URL root) {
  const std::vector<URL> remaining =
      co_await base::startTask(removing(std::move(remover), std::move(urls), std::move(root)),
                               worker, base::QoS::utility)
          .value();
  // The list must not claim a folder is gone while it is still on disk.
  if (!remaining.empty() && model) model->startLoad(false);
}

void DerivedData::cleanLeftovers() {
  std::vector<DerivedDataFolder> leftovers;
  for (const DerivedDataFolder& folder : folders_.get())
    if (folder.isLeftover) leftovers.push_back(folder);
  if (!leftovers.empty()) deleteFolders(leftovers);
}

void DerivedData::setCleansLeftovers(bool on) {
  cleansLeftovers_.set(on);
  // The leftovers of the list read so far: none before the first load,
  // which cleans up itself once it has its list.
  if (on) cleanLeftovers();
}

}  // namespace strandle
