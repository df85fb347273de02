#pragma once
// Deleting a build folder for good. Everything below the folder goes first
// and its "info.plist" last, once nothing else stands beside it, so that a
// deletion cut short (a quit, a kill, an entry that would not go, one that a
// build still writing moved or wrote there meanwhile) leaves the folder
// listable: the next scan lists what is left of it, and it can be deleted
// again. While the folder itself goes, its "info.plist" waits beside it
// under a name of the cleaner's own, moved there and back by renaming, by
// names from the open folder and the open DerivedData folder: the deletion
// writes nothing, so a full disk, a quota or a file-size limit cannot stop
// it halfway, no path grows past the limit on the way, and the scan reads a
// folder's "info.plist" there while the folder has none. On a volume whose
// rename cannot refuse to replace, it moves by a hard link and an unlink,
// which refuse as well; on one without hard links either, it goes last in
// place. The walk is the platform's removal of a whole item: a tree too
// deep for a path goes whole, a link goes as a link, never what it leads
// to, and whatever the tree's depth it holds a few descriptors. Any
// thread; touches no model.
//
//   removeFolderTree(root / "App-abc");

#include <filesystem>
#include <functional>
#include <string>

namespace strandle {

// Told after every entry removed: a file, a link or a folder, and the info
// file as it goes aside.
using RemovalWatch = std::function<void()>;

// Removes `folder` and everything below it for good, going on past an entry
// that will not go; whether the folder is gone afterwards. The folders on
// the way to `folder` may be links; `folder` itself is removed as a link
// when it is one.
bool removeFolderTree(const std::filesystem::path& folder, const RemovalWatch& removed = {});

// The name under which the "info.plist" of the build folder `folderName`
// waits beside the folder while the folder itself is being removed (a
// removal cut short may leave it there): hidden, so never listed, and no
// other folder's, whatever their names.
std::string infoWaitingName(const std::string& folderName);

}  // namespace strandle
