#pragma once
// The clipboard history: what the user copies, newest first, at most 200
// entries after every insertion (a longer stored history is loaded whole,
// in its order, and the next insertion trims it). Every 0.5 s the main
// thread compares the general pasteboard's change count with the last one
// seen; on a change the pasteboard is read on the serial queue
// "Morvane.clipboard" and the result comes back to the main thread, where it
// becomes the newest entry and an older entry with the same content leaves.
// Files win over text, text over pictures; content that another app marks
// as transient or concealed is not kept.
//
// The history lives in the folder "Morvane/Clipboard" under Application
// Support, readable by the user alone (0700, files 0600): "history.json"
// (saved 0.5 s after the last change, and at quit when a save is pending)
// and one PNG file per picture. A picture file goes only with its entries
// (trimmed, removed, cleared): the folder is never swept, so the pictures of
// a lost history stay. A "history.json" that cannot be read is set aside
// under a name of its own ("history.json.broken", "history.json.broken-2",
// …) before the history starts empty, so that a later save never
// overwrites it.
//
// One instance lives for the life of the process, made by the clipboard
// controller at start-up with make(); it is confined to the main thread. A
// pending save holds it until it has written; wherever its last reference
// goes, it is destroyed on the main thread.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/dispatch.h"
#include "base/observable.h"
#include "base/run_loop.h"
#include "base/task.h"
#include "base/weak.h"
#include "clipboard/clipboard_entry.h"
#include "ui/bitmap.h"

namespace strandle {

class ClipboardHistory : public std::enable_shared_from_this<ClipboardHistory> {
 public:
  static constexpr std::size_t kLimit = 200;
  static constexpr std::size_t kTextLimit = 200'000;
  static constexpr base::Seconds kPollInterval{0.5};
  static constexpr base::Seconds kSaveDelay{0.5};
  static constexpr int kThumbnailMaxPixelSize = 600;
  static constexpr const char* kQueueLabel = "Morvane.clipboard";
  static constexpr const char* kFolder = "Morvane/Clipboard";
  static constexpr const char* kFileName = "history.json";

  // Takes what lies on the pasteboard now as seen, loads the stored history
  // and starts the poll.
  static std::shared_ptr<ClipboardHistory> make();
  ~ClipboardHistory();
  ClipboardHistory(const ClipboardHistory&) = delete;
  ClipboardHistory& operator=(const ClipboardHistory&) = delete;

  // The history, newest first: at most 200 entries after an insertion, as
  // many as the file held until the first. Read (and observed) by the panel
  // and the settings.
  base::Observable<std::vector<ClipboardEntry>> entries;

  // The clipboard folder (absolute path).
  const std::string& folder() const { return folder_; }

  // Writes the entry back to the general pasteboard; the next poll captures
  // it again with the entry's app id, which moves it to the front. False,
  // and the pasteboard left as it was, when the entry's content is gone (a
  // picture file that no longer reads, files that no longer exist).
  bool paste(const ClipboardEntry& entry);
  // Removes the entry (by id), and its picture file unless another entry shows it.
  void remove(const ClipboardEntry& entry);
  // Removes every entry and every picture file they name.
  void clear();
  // The picture of an image entry, at most 600 pixels on its longer side;
  // kept once made. None for other entries and for a picture that cannot be read.
  std::optional<ui::Bitmap> thumbnail(const ClipboardEntry& entry);

  // Writes a pending save now (at quit), so that a copy made just before is kept.
  void saveNow();
  // True while a save is pending.
  bool hasPendingSave() const { return save_ && !save_->isFinished() && !save_->isCancelled(); }

  // Whether a name is one the history gives its picture files: a UUID in
  // canonical upper-case form followed by ".png". Only those are deleted.
  static bool isPictureFileName(std::string_view name);

  // Reads the general pasteboard: files, else a text that is not blank, else
  // a picture; nothing for transient or concealed content. Touches no
  // history; runs on the read queue.
  static std::optional<ClipboardCapture> capture();

 private:
  ClipboardHistory();

  struct OwnWrite {
    std::int64_t changeCount = 0;
    std::optional<std::string> appID;
  };

  void load();
  // Moves an unreadable "history.json" aside; stops saving when it cannot.
  void setAside(const std::string& reason);
  void poll();
  // The read on the read queue; the result goes back to the main thread.
  static void read(base::WeakPtr<ClipboardHistory> history, std::optional<std::string> appID);
  void store(const ClipboardCapture& capture, const std::optional<std::string>& appID);
  // Deletes the picture files and thumbnails of entries no longer in
  // `entries`, each unless an entry still there shows that picture.
  void dropFiles(std::span<const ClipboardEntry> gone);
  void scheduleSave();
  static base::Task<void> saveLater(std::shared_ptr<ClipboardHistory> history);
  void writeHistoryFile() const;
  // The path of a picture file in the folder; none for a name that is not a
  // plain file name, so that a stored name can never reach outside the folder.
  std::optional<std::string> picturePath(const std::string& name) const;

  std::string folder_;
  std::int64_t changeCount_ = 0;
  base::DispatchQueue readQueue_;
  bool isReading_ = false;
  std::map<std::string, ui::Bitmap> thumbnails_;
  std::optional<base::TaskHandle<void>> save_;
  std::optional<OwnWrite> ownWrite_;
  // Set when a broken "history.json" could not be set aside: it is then never
  // overwritten.
  bool savingBlocked_ = false;
  base::Timer pollTimer_;
  base::WeakPtrFactory<ClipboardHistory> weakFactory_{this};
};

}  // namespace strandle
