#pragma once
// The user's Trash folder, ".Trash" in the home folder, and whether it holds
// anything besides the Finder's ".DS_Store".

#include <string>

namespace strandle {

struct TrashService {
  static std::string trashURL();
  // True when the folder holds nothing but a ".DS_Store", and also when its
  // entries cannot be counted.
  static bool isTrashEmpty();
};

}  // namespace strandle
