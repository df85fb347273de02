#pragma once
// The fan of window cards above a hovered app's tile: which card shows which
// window, when cards rise and fall, when a card view may be dealt again,
// where the cards' panel stands and how it sits among the bar windows.
// Cards rise in a wave 0.045 s apart; when the pointer leaves or moves to
// another app they fall away (0.02 s apart, at most 0.04 s late), and a
// return while they are still close to their place catches the same cards
// again. A group shown earlier falls first in a fold, each later one 0.07 s
// after it; 1.0 s after the last fall, with nothing raised, the panel goes
// and the pool lets go of its pictures. A closed window's card vanishes at
// once and the others slide together in 0.25 s.
//
// The card views are a pool (ten to start with) that only grows; they are
// never rebuilt for a hover. This object takes no pictures, acts on no
// window (a card's buttons call the preview controller) and draws no card.
// Made once by the preview controller and kept for the life of the process.
// Main thread; its delayed drops and tidy hold it weakly.

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/task.h"
#include "base/weak.h"
#include "platform/workspace.h"
#include "previews/card_content.h"
#include "previews/card_view.h"
#include "previews/cards_panel.h"
#include "previews/preview_model.h"
#include "ui/hosting_view.h"
#include "ui/native_view.h"

namespace strandle {

class PreviewController;

class PreviewCards {
 public:
  // One card of the pool.
  struct Slot {
    std::shared_ptr<CardView> view;
    // The group the card was last given to; kept through a drop so that a
    // returning pointer can catch the card.
    std::optional<std::string> key;
    // Its place in its group: its index in the grid and its rank in the waves.
    int order = 0;
    bool isUp = false;
    // Media time at which it last started to drop; minus infinity when never.
    double droppedAt = -std::numeric_limits<double>::infinity();

    CardContent& content() const { return view->content(); }
  };

  static constexpr int kPoolSize = 10;
  static constexpr double kRiseStagger = 0.045;
  static constexpr double kDropStagger = 0.02;
  static constexpr double kDropStaggerLimit = 0.04;
  static constexpr double kGroupStagger = 0.07;
  // How long a drop plays out before its view may be dealt again.
  static constexpr double kDropPlay = 0.7;
  static constexpr double kTidyDelay = 1.0;
  static constexpr double kSlideDuration = 0.25;
  // A falling card lower than this is no longer caught.
  static constexpr double kCatchLimit = -10;
  // The panel reaches at least this far above the bar's top.
  static constexpr double kLeastHeightAbove = 300;
  static constexpr double kHintGap = 8;
  static constexpr double kHintLayer = 1'000'000;

  explicit PreviewCards(PreviewController& controller);
  ~PreviewCards();
  PreviewCards(const PreviewCards&) = delete;
  PreviewCards& operator=(const PreviewCards&) = delete;

  // Deals one card per window of `windows` for the group `key` over `anchor`
  // (the hovered tile) on the bar `barFrame` (the anchor itself when it lies
  // on no bar), or catches that group's falling cards.
  void show(const std::vector<WindowPreview>& windows, const std::string& key, base::Rect anchor,
            base::Rect barFrame, const std::optional<platform::Icon>& icon);
  // Lets every raised group fall, the one raised earliest first.
  void foldAll();
  // Hides every card at once and orders the panel out.
  void hideAll();
  // Takes the card of `window` away at once and slides the others together.
  void removeCard(std::uint32_t window);

  // The grid rectangle of the group shown now (screen coordinates), none when folded.
  std::optional<base::Rect> currentFrame;
  // The screen frame of the screen-recording hint while it stands above the
  // shown group; none when it is hidden or nothing is shown.
  std::optional<base::Rect> hintFrame() const;
  // The key of the group shown last, none after a fold or hideAll().
  std::optional<std::string> currentKey;
  std::vector<Slot> slots;
  // The panel's frame, screen coordinates.
  base::Rect frame{};
  // The anchor last shown for each key; entries are never removed.
  std::map<std::string, base::Rect> anchors;
  // The pending delayed drops of a fold, by key.
  std::map<std::string, base::TaskHandle<void>> drops;
  std::optional<base::TaskHandle<void>> tidying;
  // The z position of the latest show's cards: newer cards lie in front.
  double nextLayer = 0;

  CardsPanel& panel() { return *panel_; }
  const ui::NativeView& container() const { return *container_; }
  const ui::FirstClickHostingView& hint() const { return *hint_; }

  // --- Steps, open to the tests ---
  std::size_t addSlot();
  void placePanel(base::Rect bar);
  // The slots of `key`, by their order.
  std::vector<std::size_t> slotIndices(const std::string& key) const;
  void raise(std::size_t index, bool fresh);
  void drop(std::size_t index);
  void dropCards(const std::string& key);
  void scheduleTidy();
  void reset(std::size_t index);
  void placeHint(base::Rect grid);

 private:
  static base::Task<void> dropLater(base::WeakPtr<PreviewCards> cards, std::string key,
                                    double delay);
  static base::Task<void> tidyLater(base::WeakPtr<PreviewCards> cards);
  void cancelDrop(const std::string& key);
  // Whether the falling cards of `ids` can be caught for `windows`.
  bool canCatch(const std::vector<std::size_t>& ids,
                const std::vector<WindowPreview>& windows) const;
  void orderBelowBar(base::Rect bar);
  void letClicksThrough();

  PreviewController* controller_;
  std::unique_ptr<CardsPanel> panel_;
  std::shared_ptr<ui::NativeView> container_;
  std::shared_ptr<ui::FirstClickHostingView> hint_;
  base::WeakPtrFactory<PreviewCards> weakFactory_{this};
};

}  // namespace strandle
