#pragma once
// The menu of a file in an open stack: open, open with, move to the Trash,
// get info, rename, compress, duplicate, make alias, Quick Look, copy, copy
// path, share, the tag dots, tags and show in the Finder. Every command acts
// on the real file and lists the stack again when it changed the folder.
// Child processes get an argument list, never a shell, and a path that
// could pass for an option never reaches one. Built anew for each right
// click; main thread.

#include <string>

#include "files/file_url.h"
#include "platform/alerts.h"
#include "platform/menus.h"

namespace strandle {

class StackController;

platform::Menu fileMenu(const FileURL& url, StackController& controller);
// "Open With" and its submenu of apps, the default one first.
platform::MenuItem openWithMenuItem(const FileURL& url, StackController& controller);
// Runs an alert modally, raised to the Dock's level + 3 above the bars, the
// stack kept open meanwhile.
platform::AlertResult runModalAlert(platform::Alert alert, StackController& controller);

// Names of the items the commands make beside `path`: the first candidate
// (counter 1 has no number, then " 2", " 3", ...) that does not exist.
std::string compressedPath(const std::string& path);  // "report.pdf.zip", "report.pdf 2.zip"
std::string duplicatePath(const std::string& path);   // "report copy.pdf", "report copy 2.pdf"
std::string aliasPath(const std::string& path);       // "report.pdf alias", "… alias 2"

// A path handed to a child process as an operand: an absolute path as it
// is, anything else behind "./", so that a name starting with "-" is never
// taken for an option.
std::string operandPath(const std::string& path);

}  // namespace strandle
