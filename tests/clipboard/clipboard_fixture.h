#pragma once
// A simulated Mac on a virtual clock with the Finder and an editor running,
// and a clipboard history made on demand, so that a test can set up the
// pasteboard and the clipboard folder first and start (or restart) the
// history on the same home. Other apps copy by writing the general
// pasteboard as they would: items of typed data.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/scheduler.h"
#include "clipboard/clipboard_history.h"
#include "clipboard/picture.h"
#include "platform/files.h"
#include "platform/pasteboards.h"
#include "platform/platform.h"
#include "sim/mac.h"
#include "sim/scenario.h"
#include "ui/bitmap.h"

namespace strandle {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Entries and contents in a failure message.
inline void PrintTo(const ClipboardEntry& entry, std::ostream* out) {
  *out << entry.key << " (" << entry.id << ")";
}
inline void PrintTo(const ClipboardEntry::Content& content, std::ostream* out) {
  if (const auto* text = content.asText())
    *out << "text " << testing::PrintToString(text->text.str());
  if (const auto* image = content.asImage())
    *out << "image " << image->file << " " << image->width << "x" << image->height;
  if (const auto* files = content.asFiles()) *out << files->urls.size() << " files";
}

class ClipboardTest : public testing::Test {
 protected:
  static constexpr const char* kFinder = "com.apple.finder";
  static constexpr const char* kEditor = "com.example.Editor";
  // Not running at the start; when running, they report no process id.
  static constexpr const char* kQuiet = "com.example.Quiet";
  static constexpr const char* kLater = "com.example.Later";

  ClipboardTest()
      : mac_(sim::Scenario::parse(R"({"apps": [{"bundle": "com.example.Editor",
            "name": "Editor", "path": "/Applications/Editor.app", "running": true},
          {"bundle": "com.example.Quiet", "name": "Quiet", "path": "/Applications/Quiet.app",
           "running": false, "reportsPid": false},
          {"bundle": "com.example.Later", "name": "Later", "path": "/Applications/Later.app",
           "running": false, "reportsPid": false}]})")),
        installed_(mac_) {
    mac_.activate(kFinder);
  }

  ClipboardHistory& start() {
    history_ = ClipboardHistory::make();
    return *history_;
  }
  // A new history on the same home, as after a relaunch.
  ClipboardHistory& restart() {
    history_.reset();
    return start();
  }
  ClipboardHistory& history() { return *history_; }
  const std::vector<ClipboardEntry>& entries() { return history_->entries.get(); }

  platform::Pasteboard& board() { return platform::Platform::current().pasteboards().general(); }
  static platform::PlistData bytes(std::string_view text) {
    return platform::PlistData(text.begin(), text.end());
  }

  // Another app replaces the pasteboard's contents.
  void copy(const std::vector<platform::PasteboardItem>& items) {
    board().clearContents();
    board().writeItems(items);
  }
  void copyText(std::string_view text) { copy({{{platform::pbtype::kString, bytes(text)}}}); }
  // Files made under the home folder, copied as the file manager does: one
  // item per file with its URL and its name as text.
  std::vector<std::string> copyFiles(const std::vector<std::string>& names) {
    std::vector<platform::PasteboardItem> items;
    std::vector<std::string> paths;
    for (const auto& name : names) {
      const std::string path = makeFile(name);
      const std::string url = platform::Platform::current().fileSystem().fileURLString(path);
      items.push_back(
          {{platform::pbtype::kFileURL, bytes(url)}, {platform::pbtype::kString, bytes(name)}});
      paths.push_back(path);
    }
    copy(items);
    return paths;
  }
  // PNG bytes of a picture in one colour.
  static std::vector<std::uint8_t> png(int width, int height, ui::Color color) {
    return *encodePNG(ui::Bitmap::solid({double(width), double(height)}, color));
  }
  void copyPicture(const std::vector<std::uint8_t>& picture) {
    copy({{{platform::pbtype::kPNG, picture}}});
  }

  std::string makeFile(const std::string& name) {
    const fs::path path = fs::path(mac_.home()) / "Documents" / name;
    std::ofstream(path) << name;
    return path.string();
  }
  std::string folder() const {
    return mac_.home() + "/Library/Application Support/Morvane/Clipboard";
  }
  std::string historyFile() const { return folder() + "/history.json"; }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  static void write(const std::string& path, std::string_view text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  std::vector<std::string> pngFiles() const {
    std::vector<std::string> names;
    for (const auto& f : fs::directory_iterator(folder()))
      if (f.path().extension() == ".png") names.push_back(f.path().filename().string());
    return names;
  }
  // The history's log lines, oldest first.
  std::vector<std::string> logLines() const {
    std::vector<std::string> lines;
    for (const auto& entry : mac_.logEntries())
      if (entry.message.rfind("clipboard: ", 0) == 0) lines.push_back(entry.message);
    return lines;
  }

  void advanceBy(base::Seconds dt) { scheduler_.advanceBy(dt); }

  base::Scheduler scheduler_{base::Scheduler::Mode::virtualTime};
  sim::SimulatedMac mac_;
  platform::ScopedPlatform installed_;
  std::shared_ptr<ClipboardHistory> history_;
};

}  // namespace strandle
