/*
 * Reads the state of the Trash folder, fetches its picture from the platform and empties it
 * through the Finder. Emptying has two stages: the confirmation runs modally in the caller, then a
 * detached task checks the Automation consent and sends the event, returning to the main thread
 * just to report a refusal.
 */
#include "files/trash_service.h"

#include "base/task.h"
#include "platform/alerts.h"
#include "platform/apple_events.h"
#include "platform/application.h"
#include "platform/files.h"
#include "platform/permissions.h"
#include "platform/platform.h"
#include "platform/workspace.h"
#include "ui/icon_image.h"

namespace strandle {

std::string TrashService::trashURL() {
  return platform::Platform::current().fileSystem().homeDirectory() + "/.Trash";
}

bool TrashService::isTrashEmpty() {
  auto& files = platform::Platform::current().fileSystem();
  const std::string folder = trashURL();
  // A folder that cannot be counted gives 0. One entry that is the .DS_Store gives 1 - 1 = 0,
  // empty; three entries including it give 2, full. A failed count with the file present gives -1,
  // which `<= 0` still takes as empty.
  std::int64_t count = files.directoryEntryCount(folder).value_or(0);
  if (files.fileExists(folder + "/.DS_Store")) --count;
  return count <= 0;
}

ui::Bitmap TrashService::picture(bool isEmpty) {
  const auto image = platform::Platform::current().workspace().imageNamed(
      isEmpty ? platform::kImageNameTrashEmpty : platform::kImageNameTrashFull);
  if (!image || !image->image) return {};
  return ui::iconImage(*image);
}

namespace {

constexpr const char* kFinder = "com.apple.finder";
constexpr std::uint32_t kFinderSuite = platform::fourCharCode("fndr");
constexpr std::uint32_t kEmptyTrash = platform::fourCharCode("empt");

void showFailure() {
  platform::Alert alert;
  alert.messageText = "Strandle could not empty the Trash.";
  alert.informativeText =
      "Allow Strandle to control Finder in Privacy & Security \u203A Automation.";
  platform::Platform::current().alerts().runModal(alert);
}

base::Task<void> askFinderToEmpty() {
  auto& mac = platform::Platform::current();
  // May wait while the system asks the user.
  if (mac.permissions().automation(kFinder, true) != platform::AutomationConsent::granted) {
    // The alert is modal and needs the main thread, which this task is not bound to; the return
    // after it keeps the event from being sent without consent.
    co_await base::onMain([] { showFailure(); });
    co_return;
  }
  // A failed send shows nothing: the next read of the Trash finds it full.
  mac.appleEvents().send(kFinder, kFinderSuite, kEmptyTrash);
}

}  // namespace

void TrashService::emptyTrash() {
  auto& mac = platform::Platform::current();
  mac.application().activate(true);
  platform::Alert alert;
  alert.messageText = "Are you sure you want to permanently erase the items in the Trash?";
  alert.informativeText = "You can't undo this action.";
  // "Empty Trash" must stay first, since the first button's code is the one answer that goes on.
  alert.buttons = {"Empty Trash", "Cancel"};
  if (mac.alerts().runModal(alert).response != platform::kAlertFirstButtonReturn) return;
  base::detached(base::QoS::defaultQoS, askFinderToEmpty());
}

}  // namespace strandle
