#pragma once
// One sub-folder of the DerivedData folder as the cleaner lists it: the
// folder, the workspace or project that the build tool recorded for it, the
// name shown for it, and whether that project is gone (a leftover). The
// shared module cache has no project and is never a leftover.

#include <filesystem>
#include <optional>
#include <string>

namespace strandle {

struct DerivedDataFolder {
  // The sub-folder itself; its identity.
  std::filesystem::path url;
  // "WorkspacePath" from its "info.plist", as stored; none for the module cache.
  std::optional<std::string> projectPath;
  // The project file's name without extension; "Module Cache" for the module cache.
  std::string name;
  // Nothing existed at `projectPath` when the folder was read.
  bool isLeftover = false;

  const std::filesystem::path& id() const { return url; }
  friend bool operator==(const DerivedDataFolder&, const DerivedDataFolder&) = default;
};

}  // namespace strandle
