#pragma once
// The hook for the fan of window cards above an app's tile. The cards
// themselves come later; until then `show` deals nothing and says so, and
// the preview controller shows the title bubble in their place. What the
// controller, the bar's tools group and the card faces read is here already:
// the frame and key of the cards shown now (none: no cards up) and the slots
// with their content. Made once by the preview controller. Main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "platform/workspace.h"
#include "previews/card_content.h"
#include "previews/preview_model.h"

namespace strandle {

class PreviewController;

class PreviewCards {
 public:
  // One card's place in the pool: whether it is raised, and what it shows.
  struct Slot {
    bool isUp = false;
    std::shared_ptr<CardContent> content = std::make_shared<CardContent>();
  };

  explicit PreviewCards(PreviewController& controller) : controller_(&controller) {}
  PreviewCards(const PreviewCards&) = delete;
  PreviewCards& operator=(const PreviewCards&) = delete;

  // Deals one card per window above `anchor` on the bar `barFrame`; false
  // when no card was dealt (always, until the cards exist).
  bool show(const std::vector<WindowPreview>& /*windows*/, const std::string& /*key*/,
            base::Rect /*anchor*/, base::Rect /*barFrame*/, const platform::Icon& /*icon*/) {
    return false;
  }
  // Lets every raised card fall away.
  void foldAll() {
    currentFrame.reset();
    currentKey.reset();
  }
  // Closes every card at once.
  void hideAll() { foldAll(); }
  // Takes the card of `window` away and closes the gap.
  void removeCard(std::uint32_t /*window*/) {}

  // The frame of the cards shown now (screen coordinates), none when none are up.
  std::optional<base::Rect> currentFrame;
  // The key of the group of cards shown last, none when folded.
  std::optional<std::string> currentKey;
  std::vector<Slot> slots;

 private:
  PreviewController* controller_;
};

}  // namespace strandle
