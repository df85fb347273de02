#pragma once
// The space a folder takes on disk: the blocks allocated to everything below
// it, links not followed and folders themselves not counted. A build folder
// holds up to hundreds of thousands of small files, so a few threads walk
// it together, each reading a folder at a time and asking only for the
// block count of each entry. Any thread; touches no model.

#include <cstdint>
#include <filesystem>

namespace strandle {

// Bytes allocated below `folder`; 0 when it is missing or not a folder.
// Unreadable entries and folders count as 0.
std::int64_t measureFolder(const std::filesystem::path& folder);

}  // namespace strandle
