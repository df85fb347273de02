#pragma once
// Alerts run modally (NSAlert): a message, an informative text, an optional
// accessory (a text field or a token field) with the frame its maker gave
// it, and buttons; running one blocks the caller until the user presses a
// button. The first button is the default one.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/geometry.h"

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
  // An accessory token field (NSTokenField) with its starting value, when
  // present: its object value, the list of its tokens' strings in order.
  // An alert has one accessory at most.
  std::optional<std::vector<std::string>> tokenField;
  // The accessory field's frame, in points, as its maker set it: the alert
  // lays the field out at that size, and what the field holds beyond it is
  // scrolled out of sight (a long text, the token rows below the first).
  // A field made without a frame has an empty one and shows nothing.
  base::Rect fieldFrame;
  // setInitialFirstResponder: with the field: the field is being edited
  // when the alert comes up. Only then has it a field editor, through which
  // a selection is made; otherwise the window picks its own first responder.
  bool fieldIsInitialFirstResponder = false;
  // Set once the alert is on screen: the level its window is raised to
  // (none: the platform's own) and the part of the text field's text that is
  // selected through its field editor, as a UTF-16 offset and length (none:
  // the whole text); a field that is not being edited has no selection.
  std::optional<int> windowLevel;
  std::optional<std::pair<int, int>> selection;

  // alertWithError: an alert whose text is the error's own description,
  // with the system's single default button.
  static Alert fromError(std::string description) {
    Alert alert;
    alert.messageText = std::move(description);
    return alert;
  }
};

struct AlertResult {
  int response = kAlertFirstButtonReturn;
  std::optional<std::string> text;  // the text field's contents, if it had one
  // The token field's object value as the user left it, if it had one.
  std::optional<std::vector<std::string>> tokens;
};

// An open panel (NSOpenPanel).
struct OpenPanelRequest {
  std::string message;
  std::string prompt;  // the default button's title; empty: the system's own
  std::optional<int> windowLevel;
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
  // Begins the open panel without a modal loop; `completion` hears the
  // chosen paths (empty when cancelled) on the main thread once the user
  // has answered.
  virtual void beginOpenPanel(const OpenPanelRequest& request,
                              std::function<void(std::vector<std::string>)> completion) {
    completion(runOpenPanel(request));
  }
};

}  // namespace platform
