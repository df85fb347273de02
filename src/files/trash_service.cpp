#include "files/trash_service.h"

#include <filesystem>

#include "platform/files.h"
#include "platform/platform.h"

namespace strandle {

std::string TrashService::trashURL() {
  return platform::Platform::current().fileSystem().homeDirectory() + "/.Trash";
}

bool TrashService::isTrashEmpty() {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path folder = trashURL();
  long count = 0;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    ++count;
  if (error) count = 0;
  if (fs::exists(folder / ".DS_Store", error)) --count;
  return count <= 0;
}

}  // namespace strandle
