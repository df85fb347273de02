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

}  // namespace platform
