#include "clipboard/clipboard_history.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unordered_set>
#include <utility>

#include "base/main_thread_release.h"
#include "clipboard/clipboard_text.h"
#include "clipboard/history_file.h"
#include "clipboard/picture.h"
#include "platform/atomic_file.h"
#include "platform/files.h"
#include "platform/pasteboards.h"
#include "platform/platform.h"
#include "platform/sha256.h"
#include "platform/uuid.h"
#include "platform/workspace.h"
#include "system/diagnostics.h"
#include "ui/animation.h"

namespace strandle {

namespace fs = std::filesystem;

namespace {

// Markers by which apps flag content as transient or private, and the
// device-sync pasteboard's own type; such content is never kept.
constexpr const char* kSkippedTypes[] = {platform::pbtype::kTransient, platform::pbtype::kConcealed,
                                         "com.apple.coredevice.dtpasteboardd.sync"};

// Pasteboard types a picture is read from, in the order they are tried.
constexpr const char* kPictureTypes[] = {platform::pbtype::kPNG, platform::pbtype::kTIFF};

platform::Pasteboard& generalPasteboard() {
  return platform::Platform::current().pasteboards().general();
}

std::optional<std::string> readFile(const fs::path& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(bytes).str();
}

// Written readable by the user alone: the history holds whatever was
// copied, passwords included.
bool writeFile(const fs::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::fchmod(fd, 0600);  // an older file of the same name may have been wider
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  return ::close(fd) == 0 && ok;
}

std::string keyOf(const ClipboardCapture::Files& files) {
  std::string key = "files:";
  for (std::size_t i = 0; i < files.urls.size(); ++i) {
    if (i > 0) key += '\n';
    key += files.urls[i].path();
  }
  return key;
}

}  // namespace

std::shared_ptr<ClipboardHistory> ClipboardHistory::make() {
  return std::shared_ptr<ClipboardHistory>(new ClipboardHistory, base::MainThreadDeleter{});
}

ClipboardHistory::ClipboardHistory()
    : folder_((fs::path(platform::Platform::current().fileSystem().folder(
                   platform::StandardFolder::applicationSupport)) /
               kFolder)
                  .string()),
      changeCount_(generalPasteboard().changeCount()),
      readQueue_(kQueueLabel, base::QoS::utility) {
  std::error_code ec;
  fs::create_directories(folder_, ec);  // a failure shows in the writes, which fail silently
  fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace, ec);
  load();
  pollTimer_ =
      base::RunLoop::main().scheduledTimer(kPollInterval, true, [weak = weakFactory_.weak()] {
        if (auto* history = weak.get()) history->poll();
      });
}

ClipboardHistory::~ClipboardHistory() {
  // A pending save holds the history: one is here only when the scheduler
  // let go of it unrun. The owner writes a pending save at quit (saveNow).
  if (save_) save_->cancel();
}

bool ClipboardHistory::isPictureFileName(std::string_view name) {
  // What store() writes: a UUID in canonical upper-case form and ".png".
  constexpr std::string_view kSuffix = ".png";
  if (name.size() != 36 + kSuffix.size() || !name.ends_with(kSuffix)) return false;
  for (std::size_t i = 0; i < 36; ++i) {
    const char c = name[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F'))) {
      return false;
    }
  }
  return true;
}

// --- Loading ---

void ClipboardHistory::load() {
  const fs::path file = fs::path(folder_) / kFileName;
  // What a save stopped by a kill left beside the file.
  platform::removeAtomicWriteLeftovers(file.string());
  std::error_code ec;
  // The folder is never swept for pictures no entry names: those of a lost
  // history stay, as does one a kill left between its write and the save.
  if (!fs::exists(file, ec)) return;
  const auto bytes = readFile(file);
  if (!bytes) return setAside("it cannot be read");
  auto decoded = decodeHistory(*bytes);
  if (!decoded.entries) return setAside(decoded.error);
  // Whole and in the file's order, however long: the first insertion trims
  // it to 200 (the user's act, not the start's), and nothing is rewritten
  // or deleted before then.
  entries.set(std::move(*decoded.entries));
}

void ClipboardHistory::setAside(const std::string& reason) {
  // The history starts empty, but what the user had is never overwritten:
  // the file keeps its bytes under a name of its own, beside the pictures it names.
  const fs::path file = fs::path(folder_) / kFileName;
  std::string name;
  for (int n = 1; n <= 1000 && name.empty(); ++n) {
    const std::string candidate =
        n == 1 ? fmt::format("{}.broken", kFileName) : fmt::format("{}.broken-{}", kFileName, n);
    std::error_code ec;
    const bool taken = fs::exists(fs::path(folder_) / candidate, ec);
    if (ec) break;
    if (!taken) name = candidate;
  }
  std::error_code ec;
  if (!name.empty()) fs::rename(file, fs::path(folder_) / name, ec);
  if (name.empty() || ec) {
    savingBlocked_ = true;
    Diagnostics::log(
        fmt::format("clipboard: {} could not be read ({}) nor set aside; the history is not saved",
                    kFileName, reason));
    return;
  }
  Diagnostics::log(
      fmt::format("clipboard: {} could not be read ({}); kept as {}", kFileName, reason, name));
}

// --- Watching the pasteboard ---

void ClipboardHistory::poll() {
  const std::int64_t count = generalPasteboard().changeCount();
  // A change seen while a read is in flight is picked up by a later tick.
  if (count == changeCount_ || isReading_) return;
  changeCount_ = count;
  isReading_ = true;

  std::optional<std::string> appID;
  if (ownWrite_ && ownWrite_->changeCount == count) {
    appID = ownWrite_->appID;
  } else if (auto front = platform::Platform::current().workspace().frontmostApplication()) {
    appID = front->bundleIdentifier();
  }
  readQueue_.async([weak = weakFactory_.weak(), appID] {
    if (weak) read(weak, appID);
  });
}

void ClipboardHistory::read(base::WeakPtr<ClipboardHistory> history,
                            std::optional<std::string> appID) {
  const double start = base::mediaTime();
  auto captured = capture();
  const auto ms = static_cast<long long>((base::mediaTime() - start) * 1000);
  Diagnostics::log(fmt::format("clipboard: read {} copied in {} in {} ms",
                               captured ? captured->summary() : "nothing to keep",
                               appID.value_or("an unknown app"), ms));
  base::DispatchQueue::main().async([history, captured = std::move(captured), appID] {
    ClipboardHistory* h = history.get();
    if (!h) return;
    h->isReading_ = false;
    if (captured) h->store(*captured, appID);
  });
}

std::optional<ClipboardCapture> ClipboardHistory::capture() {
  const platform::Pasteboard& board = generalPasteboard();
  const std::vector<std::string> types = board.types();
  const auto has = [&](const char* type) {
    return std::find(types.begin(), types.end(), type) != types.end();
  };
  if (std::any_of(std::begin(kSkippedTypes), std::end(kSkippedTypes), has)) return std::nullopt;

  const std::vector<platform::PasteboardItem> items = board.items();
  if (has(platform::pbtype::kFileURL)) {
    std::vector<FileURL> urls;
    for (const auto& item : items) {
      auto it = item.find(platform::pbtype::kFileURL);
      if (it == item.end()) continue;
      const auto url = FileURL::parse(std::string(it->second.begin(), it->second.end()));
      if (url && url->isFileURL()) urls.push_back(*url);
    }
    if (!urls.empty()) return ClipboardCapture::files(std::move(urls));
  }

  if (auto text = board.string(platform::pbtype::kString);
      text && isValidUTF8(*text) && !isBlankText(*text))
    return ClipboardCapture::text(firstCharacters(*text, kTextLimit));

  for (const auto& item : items) {
    for (const char* type : kPictureTypes) {
      auto it = item.find(type);
      if (it == item.end()) continue;
      const auto picture = decodePicture(it->second);
      if (!picture) continue;
      auto png = encodePNG(*picture);
      if (!png) return std::nullopt;
      return ClipboardCapture::image(std::move(*png), picture->pixelWidth(),
                                     picture->pixelHeight());
    }
  }
  return std::nullopt;
}

// --- Storing ---

void ClipboardHistory::store(const ClipboardCapture& capture,
                             const std::optional<std::string>& appID) {
  std::string key;
  ClipboardEntry::Content content;
  if (const auto* text = capture.asText()) {
    key = "text:" + platform::sha256HexString(platform::sha256(text->text));
    content = ClipboardEntry::Content::text(text->text);
  } else if (const auto* files = capture.asFiles()) {
    key = keyOf(*files);
    content = ClipboardEntry::Content::files(files->urls);
  } else if (const auto* image = capture.asImage()) {
    key = "image:" + platform::sha256HexString(platform::sha256(std::string_view(
                         reinterpret_cast<const char*>(image->png.data()), image->png.size())));
    const auto& list = entries.get();
    const auto same = std::find_if(list.begin(), list.end(),
                                   [&](const ClipboardEntry& e) { return e.key == key; });
    if (same != list.end()) {
      content = same->content;  // the picture's file is already there
    } else {
      const std::string name = platform::newUUIDString() + ".png";
      const std::string_view bytes(reinterpret_cast<const char*>(image->png.data()),
                                   image->png.size());
      if (!writeFile(fs::path(folder_) / name, bytes)) return;  // dropped; the log line is written
      content = ClipboardEntry::Content::image(name, image->width, image->height);
    }
  }

  ClipboardEntry entry{platform::newUUIDString(), base::Date::now(), appID, std::move(content),
                       key};
  // Edited where it stands: a history loaded long (thousands of entries)
  // is trimmed by its first insertion, and copying it all would cost more
  // than the trim.
  std::vector<ClipboardEntry> trimmed;
  ui::withAnimation(ui::Animation::spring(0.25, 0.85, 0), [&] {
    entries.modify([&](std::vector<ClipboardEntry>& list) {
      // Their picture files stay: the new entry of a picture names the same file.
      std::erase_if(list, [&](const ClipboardEntry& e) { return e.key == entry.key; });
      // What the insertion pushes past the 200, taken before it so that
      // only the entries that stay move up.
      if (list.size() >= kLimit) {
        trimmed.assign(std::make_move_iterator(list.begin() + kLimit - 1),
                       std::make_move_iterator(list.end()));
        list.erase(list.begin() + kLimit - 1, list.end());
      }
      list.insert(list.begin(), std::move(entry));
      // The room a long history took is given back.
      if (list.capacity() > 2 * kLimit) list.shrink_to_fit();
      return true;  // a new entry, with an id of its own
    });
  });
  dropFiles(trimmed);
  scheduleSave();
}

namespace {

// Picture contents compared as entries compare them (file, width and
// height), by address of an entry's own.
struct ImageByValue {
  using Image = ClipboardEntry::Content::Image;
  std::size_t operator()(const Image* image) const {
    return std::hash<std::string>{}(image->file) ^
           (std::hash<int>{}(image->width) * 31 + std::hash<int>{}(image->height));
  }
  bool operator()(const Image* a, const Image* b) const { return *a == *b; }
};

}  // namespace

void ClipboardHistory::dropFiles(std::span<const ClipboardEntry> gone) {
  // One pass over `entries` for all of them: a trim after a long history
  // was loaded drops thousands at once over the 200 that stay. Dropped one
  // by one from the back, each checked against what is left, the same
  // files go: those whose contents none of the 200 shows.
  std::unordered_set<const ClipboardEntry::Content::Image*, ImageByValue, ImageByValue> unshown;
  for (const auto& entry : gone)
    if (const auto* image = entry.content.asImage()) unshown.insert(image);
  if (unshown.empty()) return;
  for (const auto& entry : entries.get())
    if (const auto* image = entry.content.asImage()) unshown.erase(image);
  for (const auto& entry : gone) {
    const auto* image = entry.content.asImage();
    // Still shown, or dropped already through an equal entry.
    if (!image || unshown.erase(image) == 0) continue;
    thumbnails_.erase(image->file);
    // Only a picture of the history's own naming: a stored entry may name
    // any file of the folder, the set-aside broken history among them.
    if (!isPictureFileName(image->file)) continue;
    if (const auto path = picturePath(image->file)) {
      std::error_code ec;
      fs::remove(*path, ec);
    }
  }
}

void ClipboardHistory::remove(const ClipboardEntry& entry) {
  const ClipboardEntry removed = entry;  // the caller's may be an element of `entries`
  entries.modify([&](std::vector<ClipboardEntry>& list) {
    return std::erase_if(list, [&](const ClipboardEntry& e) { return e.id == removed.id; }) > 0;
  });
  dropFiles(std::span(&removed, 1));
  scheduleSave();
}

void ClipboardHistory::clear() {
  std::vector<ClipboardEntry> kept;
  entries.modify([&](std::vector<ClipboardEntry>& list) {
    kept = std::exchange(list, {});
    return !kept.empty();
  });
  dropFiles(kept);
  scheduleSave();
}

// --- Saving ---

void ClipboardHistory::scheduleSave() {
  if (save_) save_->cancel();
  save_ = base::runOnMain(saveLater(shared_from_this()));
}

void ClipboardHistory::saveNow() {
  if (!hasPendingSave()) return;
  save_->cancel();
  save_.reset();
  writeHistoryFile();
}

base::Task<void> ClipboardHistory::saveLater(std::shared_ptr<ClipboardHistory> history) {
  co_await base::sleep(kSaveDelay);
  if (base::isCancelled()) co_return;
  history->writeHistoryFile();
}

void ClipboardHistory::writeHistoryFile() const {
  if (savingBlocked_) return;
  // Atomically, so that a crash never leaves half a history; a failure is
  // mended by the next change, which writes again.
  platform::writeFileAtomically((fs::path(folder_) / kFileName).string(),
                                encodeHistory(entries.get()));
}

// --- Writing back and pictures ---

bool ClipboardHistory::paste(const ClipboardEntry& entry) {
  // What goes back is made first: content that is gone leaves the
  // pasteboard as it is, instead of cleared and empty.
  std::vector<platform::PasteboardItem> items;
  if (const auto* text = entry.content.asText()) {
    items.push_back({{platform::pbtype::kString,
                      platform::PlistData(text->text.str().begin(), text->text.str().end())}});
  } else if (const auto* image = entry.content.asImage()) {
    const auto path = picturePath(image->file);
    const auto bytes = path ? readFile(*path) : std::nullopt;
    const auto picture =
        bytes ? decodePicture(std::vector<std::uint8_t>(bytes->begin(), bytes->end()))
              : std::nullopt;
    if (const auto png = picture ? encodePNG(*picture) : std::nullopt)
      items.push_back({{platform::pbtype::kPNG, *png}});
  } else if (const auto* files = entry.content.asFiles()) {
    for (const auto& url : files->urls) {
      std::error_code ec;
      if (!fs::exists(url.path(), ec)) continue;
      items.push_back(
          {{platform::pbtype::kFileURL,
            platform::PlistData(url.absoluteString.begin(), url.absoluteString.end())}});
    }
  }
  if (items.empty()) return false;
  platform::Pasteboard& board = generalPasteboard();
  board.clearContents();
  board.writeItems(items);
  ownWrite_ = OwnWrite{board.changeCount(), entry.appID};
  return true;
}

std::optional<ui::Bitmap> ClipboardHistory::thumbnail(const ClipboardEntry& entry) {
  const auto* image = entry.content.asImage();
  if (!image) return std::nullopt;
  if (auto it = thumbnails_.find(image->file); it != thumbnails_.end()) return it->second;
  const auto path = picturePath(image->file);
  const auto bytes = path ? readFile(*path) : std::nullopt;
  if (!bytes) return std::nullopt;
  const auto picture = decodePicture(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
  if (!picture) return std::nullopt;  // not remembered: the next call tries again
  ui::Bitmap small = thumbnailOf(*picture, kThumbnailMaxPixelSize);
  thumbnails_[image->file] = small;
  return small;
}

std::optional<std::string> ClipboardHistory::picturePath(const std::string& name) const {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos)
    return std::nullopt;
  return folder_ + '/' + name;
}

}  // namespace strandle
