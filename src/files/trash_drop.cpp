// What is dropped on the Trash tile: volumes are ejected, other items go to
// the Trash. Nothing that failed is passed over in silence: each failure is
// logged, and the user is told which items stayed where they were.

#include "base/main_thread.h"
#include "base/program_log.h"
#include "files/trash_service.h"
#include "platform/alerts.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/workspace.h"

namespace strandle {

bool TrashService::trashOrEject(const std::vector<FileURL>& urls) {
  expectMainThread("TrashService.trashOrEject");
  auto& mac = platform::Platform::current();
  std::vector<std::string> failures;
  for (const FileURL& url : urls) {
    const std::string path = url.path();
    const bool isVolume = mac.fileSystem().isVolume(path);
    const auto error =
        isVolume ? mac.workspace().unmountAndEjectDevice(path) : mac.fileSystem().trashItem(path);
    if (!error) continue;
    logDiagnostics((isVolume ? "could not eject " : "could not move to the Trash ") + path + ": " +
                   *error);
    failures.push_back(*error);
  }
  if (failures.empty()) return true;
  platform::Alert alert;
  alert.messageText = failures.size() == 1
                          ? "An item could not be moved to the Trash or ejected."
                          : "Some items could not be moved to the Trash or ejected.";
  for (const std::string& failure : failures)
    alert.informativeText += (alert.informativeText.empty() ? "" : "\n") + failure;
  mac.alerts().runModal(alert);
  return false;
}

}  // namespace strandle
