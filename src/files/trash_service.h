#pragma once
// The user's Trash folder, ".Trash" in the home folder, whether it holds
// anything besides the Finder's ".DS_Store", the system's pictures of the
// Trash that the bar and the settings' preview show, and emptying it: after the
// user confirms, the Finder is asked to empty it by an Apple event, sent in
// the background because the Automation check may wait for the user.

#include <string>
#include <vector>

#include "files/file_url.h"
#include "ui/bitmap.h"

namespace strandle {

struct TrashService {
  static std::string trashURL();
  // True when the Trash folder holds nothing but the Finder's ".DS_Store",
  // and also when its entries cannot be counted: a Trash that is not there
  // or that the program may not read counts as empty. Main thread.
  static bool isTrashEmpty();
  // The system's picture of the Trash, empty or full; an empty picture when
  // the system has none. Shared like every icon's picture. Main thread.
  static ui::Bitmap picture(bool isEmpty);
  // Asks for confirmation and, when confirmed, has the Finder empty the
  // Trash in the background; returns once the alert is answered. Main thread.
  static void emptyTrash();

  // Items dropped on the Trash: each volume is ejected, everything else is
  // moved to the Trash. A failure is logged and shown to the user; false
  // when anything failed. Main thread.
  static bool trashOrEject(const std::vector<FileURL>& urls);
};

}  // namespace strandle
