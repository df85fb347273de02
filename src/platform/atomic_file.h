#pragma once
// Replacing a file whole: the bytes go to a temporary file of a unique name
// beside it, are flushed to the disk, and the temporary file is then renamed
// over the old one, so a reader sees the old file or the new one, never a
// part, and two writers of the same file never share a temporary file.
// Usable from any thread.

#include <string>
#include <string_view>

namespace platform {

// Creates the folder when it is missing. False, with the old file left as it
// was and no temporary file left behind, when any step fails.
bool writeFileAtomically(const std::string& path, std::string_view bytes);

// As `writeFileAtomically`, but only when nothing is at `path` yet: an
// existing file (also one made meanwhile) is never replaced. False then.
bool writeNewFileAtomically(const std::string& path, std::string_view bytes);

// Removes the temporary files that writes of `path` left beside it when the
// process was stopped mid-write ("<name>.tmp-" and six letters or digits).
// Call it once at start, before the first write. Only plain files of that
// exact form go; the number removed.
int removeAtomicWriteLeftovers(const std::string& path);

}  // namespace platform
