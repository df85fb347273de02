#pragma once
// Removing and copying a whole item (a file, a link, or a folder with
// everything below it), as the Mac's file manager does: at any depth, past
// the path-length limit, and with a few descriptors open at a time, however
// deep the tree. A folder's listing is read whole and closed before the walk
// goes below it; the walk goes back up through "..", checked to be the
// folder it came from. The library's recursive walks keep a folder open for
// every level instead, and under a Mac app's 256 open files they stop short.
// Links are never followed: a link is removed or copied as a link. A
// removal that finds no free descriptor waits a few seconds in all for
// another part of the process to close some. Usable from any thread.

#include <functional>
#include <string>
#include <system_error>

namespace platform {

struct RemovalOptions {
  // An entry of the top folder, no folder itself, removed only once all
  // else below went and the folder, read again, holds nothing beside it: a
  // removal cut short, or raced by an entry moved or written there
  // meanwhile, leaves it, and the folder stays recognisable for another
  // try. Empty for none.
  std::string keptToLast;
  // Where the entry kept to the last waits while the folder itself goes: a
  // name (no path) beside the folder, in the folder that holds it. The
  // entry is moved there and back by names, from the open folder and the
  // open folder that holds it, so that however long their paths are, it
  // moves; by a rename, which writes no bytes and needs no room and never
  // takes the place of an entry standing there; where the file system has
  // no such rename (network file systems answer so), by a hard link and an
  // unlink, which never take that place either. It comes back, the same
  // file or link, when the folder then stays (an entry came in between),
  // unless one of its name came in too. What waits there goes only once
  // the folder has gone, also when an earlier removal cut short left it;
  // while the folder holds its entry, one left waiting by such a removal is
  // an older one of that entry, and goes just before the entry moves
  // there. At every step the entry is in the folder, waits there, or the
  // folder is gone; only where the file system makes no hard links either
  // is the entry removed just before the folder, as with no place aside.
  // Empty: the entry is removed just before the folder.
  std::string keptAside;
  // Told after every entry removed: a file, a link or a folder, the item
  // itself included, and the entry kept to the last as it goes aside.
  std::function<void()> removed;
};

// Removes `path` and, for a folder, everything below it. What can be
// removed goes, also when something else cannot; the first error then (none
// when all went, or when nothing was at `path`): an error exactly when
// something is still at `path`. A removal writes no file's bytes. With a
// place aside for the kept entry, `path` must end in a name and the folder
// holding it be one that can be opened; else nothing is removed.
std::error_code removeItem(const std::string& path, const RemovalOptions& options = {});

// Copies `from` to `to`, which must not exist yet: files with their bytes,
// permissions and extended attributes, folders with theirs and everything
// below them, links as links. What can be copied is; the first error then.
std::error_code copyItem(const std::string& from, const std::string& to);

}  // namespace platform
