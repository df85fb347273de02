#pragma once
// The small views of the cleaner's panel: `FolderRow` (one DerivedData
// folder with its icon, project, size or, on hover, a trash button; a click
// opens the project, a right-click or Control-click shows its context menu),
// `TrashButton` (the round delete button) and `HeaderButton` (the header's
// pills, optionally two-click: the first click arms it for 3 s, the second
// acts). Built by the panel view on the main thread; the rows reach the model
// and the controller through the pointers they are handed.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/geometry.h"
#include "buildfolders/derived_data.h"
#include "platform/menus.h"
#include "ui/view.h"

namespace strandle {

class XcodePanel;

// A byte count as the file manager shows sizes ("Zero KB", "812 bytes",
// "14 KB", "3.2 MB", "1.25 GB"; units of 1000).
std::string formatFileSize(std::int64_t bytes);
// `path` with the home folder as its leading component shortened to "~";
// anything else unchanged.
std::string abbreviatingHome(const std::string& path, const std::string& home);
// Whether the path names a project or workspace document, the only kinds
// the build tool is asked to open.
bool isProjectDocument(const std::string& path);
// A row's icon when none was found: the project document's own; for a
// leftover, whose document is gone, the icon of its kind of document; for
// the module cache, plain data's.
ui::Bitmap fallbackIcon(const DerivedDataFolder& folder);

// What a row hands over to the Finder or the build tool; the panel closes
// first. The model and the controller are the panel view's (plain pointers,
// held as it holds them).
struct FolderActions {
  DerivedData* derivedData = nullptr;
  XcodePanel* panel = nullptr;

  // A project or workspace opens in the build tool; anything else the info
  // file names is only shown in the Finder. Nothing for the module cache or
  // a leftover.
  void openProject(const DerivedDataFolder& folder) const;
  void revealProject(const DerivedDataFolder& folder) const;
  void revealFolder(const DerivedDataFolder& folder) const;
  void deleteFolder(const DerivedDataFolder& folder) const;
  // The row's context menu, in display order.
  platform::Menu contextMenu(const DerivedDataFolder& folder) const;
  // A frame in the panel's hosting view (origin top left) on screen.
  base::Rect screenRect(base::Rect inPanel) const;

 private:
  void closePanel() const;
};

struct FolderRow {
  DerivedDataFolder folder;
  std::optional<std::int64_t> size;
  std::optional<IconImage> icon;
  FolderActions actions;

  ui::View body() const;
};

// The small indeterminate progress indicator of a row whose size is still
// being measured: twelve spokes whose brightest one goes round once a second.
struct Spinner {
  static constexpr double kSize = 12;
  static constexpr int kSpokes = 12;

  // The spoke that is brightest at `seconds` on the system's clock.
  static int leadingSpoke(double seconds);
  ui::View body() const;
};

struct TrashButton {
  std::function<void()> action;

  ui::View body() const;
};

struct HeaderButton {
  // How long an armed two-click button waits for its second click.
  static constexpr double kArmedSeconds = 3;

  std::string title;
  std::optional<std::string> confirmation;
  std::string help;
  std::function<void()> action;

  ui::View body() const;
};

}  // namespace strandle
