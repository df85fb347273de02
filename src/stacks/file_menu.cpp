#include "stacks/file_menu.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "base/continuation.h"
#include "base/task.h"
#include "files/file_tags.h"
#include "panelkit/floating_panel.h"
#include "panelkit/menu_action.h"
#include "platform/application.h"
#include "platform/file_tree.h"
#include "platform/files.h"
#include "platform/natural_order.h"
#include "platform/pasteboards.h"
#include "platform/platform.h"
#include "platform/processes.h"
#include "platform/system_info.h"
#include "platform/whitespace.h"
#include "platform/workspace.h"
#include "stacks/stack_controller.h"
#include "stacks/tag_dots_view.h"
#include "ui/icon_image.h"
#include "ui/text.h"

namespace strandle {

namespace fs = std::filesystem;

namespace {

constexpr const char* kServicePasteboard = "com.tarnell.morvane.service";
constexpr const char* kArchiver = "/usr/bin/ditto";
constexpr double kAppIconSide = 16;  // points, an Open With item's image
// The dialogs' fields, in points at the origin.
constexpr base::Rect kNameFieldFrame{0, 0, 280, 24};
constexpr base::Rect kTagsFieldFrame{0, 0, 300, 24};

platform::Platform& mac() {
  return platform::Platform::current();
}

// The Quick Look panel's level, the Dock's plus 3: above the bars.
int quickLookPanelLevel() {
  return floatingPanelLevel() + 1;
}

std::string lastComponent(const std::string& path) {
  return fs::path(path).filename().string();
}

// The length of a name in UTF-16 units, as the text field counts the name it
// shows: a byte that is not UTF-8 shows as one U+FFFD.
int utf16Length(const std::string& name) {
  int units = 0;
  for (const unsigned char c : ui::shownText(name)) {
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte
    units += c >= 0xF0 ? 2 : 1;        // four-byte sequences need a surrogate pair
  }
  return units;
}

// On macOS 27.0 or later an item with an image asks for it to be shown
// (preferred image visibility 1); on earlier systems the property is left
// alone.
void preferImageShown(platform::MenuItem& item) {
  const bool hasImage = item.image || !item.symbolName.empty();
  if (hasImage && mac().systemInfo().operatingSystemVersion().isAtLeast(27))
    item.preferredImageVisibility = 1;
}

// The first name made by `candidate(counter part)` that is free.
template <class F>
std::string firstFree(const std::string& path, F candidate) {
  auto& files = mac().fileSystem();
  const std::string folder = fs::path(path).parent_path().string();
  for (int n = 1;; ++n) {
    const std::string counter = n == 1 ? "" : " " + std::to_string(n);
    const std::string next = folder + "/" + candidate(counter);
    if (!files.fileExists(next)) return next;
  }
}

platform::PlistData bytes(const std::string& s) {
  return platform::PlistData(s.begin(), s.end());
}

void writeFileURL(platform::Pasteboard& board, const FileURL& url) {
  board.clearContents();
  board.writeItems({{{platform::pbtype::kFileURL, bytes(url.absoluteString)}}});
}

// The workspace fills the Trash in the background; this task, on the main
// thread, waits for it to end and lists the stack again, whatever the result.
base::Task<void> moveToTrash(std::string path, std::shared_ptr<StackController> controller) {
  co_await base::withContinuation<std::optional<std::string>>(
      [&path](auto resume) { mac().workspace().recycle({path}, std::move(resume)); });
  controller->reload();
}

void getInfo(const FileURL& url) {
  auto& board = mac().pasteboards().named(kServicePasteboard);
  writeFileURL(board, url);
  mac().workspace().performService("Finder/Show Info", kServicePasteboard);
}

void rename(const std::string& path, StackController& controller) {
  const std::string current = lastComponent(path);
  platform::Alert alert;
  alert.messageText = "Rename \u201C" + mac().fileSystem().displayName(path) + "\u201D";
  alert.textField = current;
  alert.fieldFrame = kNameFieldFrame;
  // Typing replaces the name and keeps the extension.
  alert.selection = std::pair{0, utf16Length(fs::path(current).stem().string())};
  alert.buttons = {"Rename", "Cancel"};
  alert.fieldIsInitialFirstResponder = true;
  const platform::AlertResult answer = runModalAlert(alert, controller);
  if (answer.response != platform::kAlertFirstButtonReturn) return;
  const std::string name(platform::trimmedOfWhitespace(answer.text.value_or("")));
  // A NUL ends the name where the file system reads it: refused like "/".
  if (name.empty() || name == current || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos)
    return;
  const fs::path to = fs::path(path).parent_path() / name;
  std::error_code error;
  // Moving onto an existing item fails, as the file manager's move does,
  // instead of replacing it.
  if (fs::exists(fs::symlink_status(to, error)))
    error = std::make_error_code(std::errc::file_exists);
  else
    fs::rename(path, to, error);
  if (error) runModalAlert(platform::Alert::fromError(error.message()), controller);
  controller.reload();
}

base::Task<void> reloadStack(std::shared_ptr<StackController> controller) {
  controller->reload();
  co_return;
}

void compress(const std::string& path, const std::shared_ptr<StackController>& controller) {
  const std::string archive = compressedPath(path);
  // The termination handler runs on a background thread: it only starts the
  // reload on the main thread. A failed launch ends nothing and reloads nothing.
  mac().processes().run({kArchiver, "-c", "-k", "--sequesterRsrc", "--keepParent",
                         operandPath(path), operandPath(archive)},
                        [stacks = controller](const platform::ChildResult& result) {
                          if (!result.launchError) base::runOnMain(reloadStack(stacks));
                        });
}

// Off the main thread, so that copying a large item does not hold the bars.
base::Task<void> copyInBackground(std::string from, std::string to) {
  platform::copyItem(from, to);  // a failure is ignored: the reload shows what is there
  co_return;
}

// On the main thread: waits for the detached copy, then lists the stack again.
base::Task<void> duplicate(std::string from, std::string to,
                           std::shared_ptr<StackController> controller) {
  const auto copy =
      base::detached(base::QoS::defaultQoS, copyInBackground(std::move(from), std::move(to)));
  co_await copy.value();
  controller->reload();
}

void makeAlias(const std::string& path, StackController& controller) {
  mac().fileSystem().writeAliasFile(path, aliasPath(path));
  controller.reload();
}

void editTags(const std::string& path, StackController& controller) {
  const auto labels = mac().workspace().fileLabels();
  platform::Alert alert;
  alert.messageText = "Tags for \u201C" + mac().fileSystem().displayName(path) + "\u201D";
  alert.informativeText = "Type a tag and press Return. A color's name, like " +
                          (labels.size() >= 7 ? labels[6] : std::string()) + ", gives that color.";
  // Each token carries its tag's stored name, which the field shows as text
  // shows (a lone surrogate as U+FFFD), so that two tags that show alike
  // are both written back as stored.
  std::vector<std::string> names;
  for (const FileTags::Tag& tag : FileTags::tags(path)) names.push_back(tag.storedName());
  alert.tokenField = std::move(names);
  alert.fieldFrame = kTagsFieldFrame;
  alert.buttons = {"Done", "Cancel"};
  alert.fieldIsInitialFirstResponder = true;
  const platform::AlertResult answer = runModalAlert(alert, controller);
  if (answer.response != platform::kAlertFirstButtonReturn) return;
  // Each token is one name, commas and all; the tag store trims them and
  // drops the empty ones.
  FileTags::setTags(answer.tokens.value_or(std::vector<std::string>{}), path);
}

}  // namespace

std::string operandPath(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  return "./" + path;
}

std::string compressedPath(const std::string& path) {
  const std::string name = lastComponent(path);
  return firstFree(path, [&](const std::string& counter) { return name + counter + ".zip"; });
}

std::string duplicatePath(const std::string& path) {
  const fs::path p(path);
  std::string ext = p.extension().string();
  std::string stem = p.stem().string();
  if (ext.empty() || stem.empty()) {  // no extension (".bashrc" has none either)
    stem = p.filename().string();
    ext.clear();
  }
  return firstFree(path,
                   [&](const std::string& counter) { return stem + " copy" + counter + ext; });
}

std::string aliasPath(const std::string& path) {
  const std::string name = lastComponent(path);
  return firstFree(path, [&](const std::string& counter) { return name + " alias" + counter; });
}

platform::AlertResult runModalAlert(platform::Alert alert, StackController& controller) {
  mac().application().activate(true);
  alert.windowLevel = quickLookPanelLevel();
  controller.beginModal();
  const platform::AlertResult result = mac().alerts().runModal(alert);
  controller.endModal();
  return result;
}

namespace {

// The app's icon as the workspace gives it: its artwork, else the tile drawn
// in its colour, as every view shows it.
platform::ImageRef appIcon(const std::string& app) {
  const platform::Icon icon = mac().workspace().iconForFile(app);
  if (icon.image) return icon.image;
  return ui::iconImage(icon).toImage();
}

}  // namespace

platform::MenuItem openWithMenuItem(const FileURL& url, StackController& controller) {
  platform::MenuItem item;
  item.title = "Open With";
  item.submenu = std::make_shared<platform::Menu>();
  auto& workspace = mac().workspace();
  const std::string path = url.path();
  const auto defaultApp = workspace.urlForApplicationToOpen(path);
  std::vector<std::string> apps = workspace.urlsForApplicationsToOpen(path);
  if (defaultApp) {
    const std::string standard = standardizedPath(*defaultApp);
    std::erase_if(apps, [&](const std::string& a) { return standardizedPath(a) == standard; });
  }
  const auto menuName = [](const std::string& app) {
    std::string name = mac().fileSystem().displayName(app);
    if (name.size() > 4 && name.ends_with(".app")) name.resize(name.size() - 4);
    return name;
  };
  std::stable_sort(apps.begin(), apps.end(), [&](const std::string& a, const std::string& b) {
    return platform::localizedStandardCompare(menuName(a), menuName(b)) < 0;
  });
  const auto appItem = [&](const std::string& app, const std::string& title) {
    platform::MenuItem appItem = MenuAction::item(title, [stacks = controller.shared_from_this(),
                                                          url, app] {
      stacks->close();
      mac().workspace().openURLs({url.absoluteString}, app, platform::OpenConfiguration{}, nullptr);
    });
    appItem.image = appIcon(app);
    appItem.imageSize = {kAppIconSide, kAppIconSide};
    preferImageShown(appItem);
    return appItem;
  };
  if (defaultApp) {
    item.submenu->items.push_back(appItem(*defaultApp, menuName(*defaultApp) + " (default)"));
    if (!apps.empty()) item.submenu->items.push_back(platform::MenuItem::separator());
  }
  for (const std::string& app : apps) item.submenu->items.push_back(appItem(app, menuName(app)));
  item.enabled = !item.submenu->items.empty();
  return item;
}

platform::Menu fileMenu(const FileURL& url, StackController& controller) {
  const std::string path = url.path();
  // Held by every command that needs it, also past the menu, until its
  // work has ended.
  const std::shared_ptr<StackController> stacks = controller.shared_from_this();
  platform::Menu menu;
  auto& items = menu.items;
  const auto add = [&items](std::string title, std::function<void()> action,
                            std::string symbol = {}) {
    platform::MenuItem item = MenuAction::item(std::move(title), std::move(action));
    item.symbolName = std::move(symbol);
    preferImageShown(item);
    items.push_back(std::move(item));
  };
  const auto separator = [&items] { items.push_back(platform::MenuItem::separator()); };

  add("Open", [stacks, url] {
    stacks->close();
    mac().workspace().openURL(url.absoluteString);
  });
  items.push_back(openWithMenuItem(url, controller));
  separator();
  add(
      "Move to Trash", [stacks, path] { base::runOnMain(moveToTrash(path, stacks)); }, "trash");
  separator();
  add("Get Info", [url] { getInfo(url); });
  add("Rename\u2026", [stacks, path] { rename(path, *stacks); });
  add("Compress", [stacks, path] { compress(path, stacks); });
  add("Duplicate",
      [stacks, path] { base::runOnMain(duplicate(path, duplicatePath(path), stacks)); });
  add("Make Alias", [stacks, path] { makeAlias(path, *stacks); });
  add("Quick Look", [path] {
    mac().application().activate(true);
    mac().workspace().showQuickLook(path, quickLookPanelLevel());
  });
  add("Copy", [url] { writeFileURL(mac().pasteboards().general(), url); });
  add("Copy Path", [path] {
    auto& board = mac().pasteboards().general();
    board.clearContents();
    board.setString(path, platform::pbtype::kString);
  });
  separator();
  platform::MenuItem share = mac().workspace().standardShareMenuItem({path});
  share.symbolName = "square.and.arrow.up";
  preferImageShown(share);
  items.push_back(std::move(share));
  separator();
  platform::MenuItem dots;
  dots.view = std::make_shared<TagDotsView>(path);
  items.push_back(std::move(dots));
  add(
      "Tags\u2026", [stacks, path] { editTags(path, *stacks); }, "tag");
  separator();
  add("Show in Finder", [stacks, path] {
    stacks->close();
    mac().workspace().activateFileViewerSelecting({path});
  });
  return menu;
}

}  // namespace strandle
