#pragma once
// The system status bar at the right of the menu bar, where the program puts
// its status item in the system-Dock mode: a button with a symbol image and
// a menu that opens when the user clicks it.

#include <memory>
#include <optional>
#include <string>

#include "platform/menus.h"

namespace platform {

inline constexpr double kSquareStatusItemLength = -2;
inline constexpr double kVariableStatusItemLength = -1;

class StatusItem {
 public:
  virtual ~StatusItem() = default;
  virtual void setSymbol(const std::string& symbolName,
                         const std::string& accessibilityDescription) = 0;
  virtual void setMenu(std::shared_ptr<Menu> menu) = 0;
  virtual std::shared_ptr<Menu> menu() const = 0;
  virtual std::string symbol() const = 0;
};

class StatusBar {
 public:
  virtual ~StatusBar() = default;
  virtual std::shared_ptr<StatusItem> statusItem(double length) = 0;
  virtual void removeStatusItem(const std::shared_ptr<StatusItem>& item) = 0;
};

}  // namespace platform
