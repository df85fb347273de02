#pragma once
// Alerts run modally (NSAlert): a message, an informative text, an optional
// text field, and buttons; running one blocks the caller until the user
// presses a button. The first button is the default one.

#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class AlertStyle { warning, informational, critical };

// NSApplication.ModalResponse: the first button is 1000, the second 1001, ...
inline constexpr int kAlertFirstButtonReturn = 1000;

struct Alert {
  std::string messageText;
  std::string informativeText;
  AlertStyle style = AlertStyle::warning;
  std::vector<std::string> buttons;
  // An accessory text field with its starting text, when present.
  std::optional<std::string> textField;
};

struct AlertResult {
  int response = kAlertFirstButtonReturn;
  std::optional<std::string> text;  // the text field's contents, if it had one
};

// An open panel (NSOpenPanel).
struct OpenPanelRequest {
  std::string message;
  std::string directory;
  bool canChooseFiles = true;
  bool canChooseDirectories = false;
  bool allowsMultipleSelection = false;
};

class Alerts {
 public:
  virtual ~Alerts() = default;
  virtual AlertResult runModal(const Alert& alert) = 0;
  // The chosen paths; empty when cancelled.
  virtual std::vector<std::string> runOpenPanel(const OpenPanelRequest& request) = 0;
};

}  // namespace platform
