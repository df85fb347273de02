/*
 * Deals window previews onto a pool of card views in one panel. show() places the panel, drops the
 * group shown before, then catches the key's own cards or deals fresh ones into free slots.
 * foldAll() drops the raised groups one after another, and a tidy some time after the last drop
 * takes the panel off the screen. A slot is raised, falling or free, as `isUp` and `droppedAt`
 * tell, and keeps its key while it falls so that it can be caught. Waiting work is held in `drops`
 * and `tidying`, where a later call can cancel it.
 */
#include "previews/preview_cards.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "base/main_thread.h"
#include "panelkit/floating_panel.h"
#include "platform/platform.h"
#include "platform/screens.h"
#include "previews/card_grid.h"
#include "previews/preview_controller.h"
#include "previews/preview_log.h"
#include "previews/screen_access_hint.h"
#include "system/thumbnail_service.h"
#include "ui/layer.h"

namespace strandle {

namespace {

// All Spaces, stationary, out of the window cycle, beside full-screen windows.
constexpr std::uint64_t kCollectionBehavior = 0x151;
constexpr int kAnimationBehaviorNone = 2;

// The wait before a card starts to fall: longer for each later card, up to a limit. drop() waits
// by it and show() counts it in when it looks for a free slot, so the two stay in step.
double dropDelay(int order) {
  return std::min(order * PreviewCards::kDropStagger, PreviewCards::kDropStaggerLimit);
}

// Grids are worked out on the screen, but views are placed from the panel's own corner.
base::Point minus(base::Point p, base::Point origin) {
  return {p.x - origin.x, p.y - origin.y};
}

}  // namespace

PreviewCards::PreviewCards(PreviewController& controller)
    : controller_(&controller),
      container_(std::make_shared<ui::NativeView>()),
      hint_(std::make_shared<ui::FirstClickHostingView>(ScreenAccessHint{}.body())) {
  expectMainThread("PreviewCards.init");
  panel_ = std::make_unique<CardsPanel>();
  panel_->setLevel(floatingPanelLevel());
  panel_->setCollectionBehavior(kCollectionBehavior);
  panel_->setOpaque(false);
  panel_->setBackgroundColor(ui::Color::clear());
  panel_->setHasShadow(false);
  panel_->setAnimationBehavior(kAnimationBehaviorNone);
  panel_->setContentView(container_);
  hint_->setHidden(true);
  hint_->layer()->setZPosition(kHintLayer);
  container_->addSubview(hint_);
  for (int i = 0; i < kPoolSize; ++i) addSlot();
  container_->layoutSubtreeIfNeeded();
}

PreviewCards::~PreviewCards() {
  for (auto& [key, task] : drops) task.cancel();
  if (tidying) tidying->cancel();
}

// Hands back an index and not a reference, since growing `slots` again could leave a reference
// dangling.
std::size_t PreviewCards::addSlot() {
  auto view = std::make_shared<CardView>(controller_);
  container_->addSubview(view);
  Slot slot;
  slot.view = std::move(view);
  slots.push_back(std::move(slot));
  return slots.size() - 1;
}

// Takes the first screen the bar touches, or else the main one, and makes the panel reach from the
// bar's bottom to the top of the visible area, never lower than a set height above the bar. When
// the screen changes, hideAll() also clears `currentKey`, so show() then finds no old group to
// drop.
void PreviewCards::placePanel(base::Rect bar) {
  if (!platform::Platform::isInstalled()) return;
  auto& screens = platform::Platform::current().screens();
  std::optional<platform::Screen> screen;
  for (const auto& s : screens.screens())
    if (s.frame.intersects(bar)) {
      screen = s;
      break;
    }
  if (!screen) screen = screens.mainScreen();
  if (!screen) return;
  const double height =
      std::max(screen->visibleFrame.maxY() - bar.minY(), bar.height() + kLeastHeightAbove);
  const base::Rect placed{screen->frame.minX(), bar.minY(), screen->frame.width(), height};
  if (placed == frame) return;
  // The bar is on another screen: the old screen's cards go at once.
  if (!placed.intersects(frame)) hideAll();
  frame = placed;
  panel_->setFrame(frame, false);
  container_->setFrame({0, 0, frame.width(), frame.height()});
}

// Cards still falling are among them, since drop() leaves the key in place; they come in the order
// they were dealt, not in slot order.
std::vector<std::size_t> PreviewCards::slotIndices(const std::string& key) const {
  std::vector<std::size_t> ids;
  for (std::size_t i = 0; i < slots.size(); ++i)
    if (slots[i].key == key) ids.push_back(i);
  std::stable_sort(ids.begin(), ids.end(), [this](std::size_t a, std::size_t b) {
    return slots[a].order < slots[b].order;
  });
  return ids;
}

void PreviewCards::cancelDrop(const std::string& key) {
  if (const auto found = drops.find(key); found != drops.end()) {
    found->second.cancel();
    drops.erase(found);
  }
}

// The cards can be caught only if they show the same windows in the same order and none has fallen
// below the limit. The offset is the drawn one, which runs from 0 down to -80 in a fall; a card
// with no offset to read does not stand in the way.
bool PreviewCards::canCatch(const std::vector<std::size_t>& ids,
                            const std::vector<WindowPreview>& windows) const {
  if (ids.size() != windows.size()) return false;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const auto& shown = slots[ids[i]].content().preview();
    if (!shown || shown->id() != windows[i].id()) return false;
  }
  for (const std::size_t id : ids) {
    if (slots[id].isUp) continue;
    const auto value = slots[id].view->layer()->presentationValue("transform.translation.y");
    const double* y = value ? std::get_if<double>(&*value) : nullptr;
    if (y && *y < kCatchLimit) return false;
  }
  return true;
}

void PreviewCards::show(const std::vector<WindowPreview>& windows, const std::string& key,
                        base::Rect anchor, base::Rect barFrame,
                        const std::optional<platform::Icon>& icon) {
  expectMainThread("PreviewCards.show");
  placePanel(barFrame);
  // A drop of the old group may still be waiting from a fold; it is cancelled because the group
  // falls now.
  if (currentKey && *currentKey != key) {
    const std::string old = *currentKey;
    cancelDrop(old);
    dropCards(old);
  }
  currentKey = key;
  anchors[key] = anchor;
  cancelDrop(key);
  // This comes after dropCards(), which schedules a tidy of its own that must be cancelled too.
  if (tidying) tidying->cancel();
  tidying.reset();
  // Each show lies above all earlier ones; foldAll() reads the age of a group from this layer.
  nextLayer += 1;
  const std::size_t n = windows.size();
  currentFrame = gridFrame(n, anchor, frame);

  const std::vector<std::size_t> ids = slotIndices(key);
  bool caught = false;
  if (!ids.empty()) {
    if (canCatch(ids, windows)) {
      for (std::size_t i = 0; i < ids.size(); ++i) {
        slots[ids[i]].content().setPreview(windows[i]);
        raise(ids[i], false);
      }
      caught = true;
      previewLog().debug("caught " + std::to_string(n) + " cards of " + key);
    } else {
      // Other windows, or fallen too far: those keep falling, fresh ones are dealt.
      for (const std::size_t id : ids) {
        // The key is taken away so that a later slotIndices() does not mix these cards with the
        // fresh ones dealt under the same key.
        drop(id);
        slots[id].key.reset();
      }
    }
  }
  if (!caught) {
    for (std::size_t i = 0; i < n; ++i) {
      const double now = ui::currentMediaTime();
      std::optional<std::size_t> chosen;
      for (std::size_t s = 0; s < slots.size() && !chosen; ++s) {
        const Slot& slot = slots[s];
        // A slot is free once its fall has had time to play out, its own delay included. One that
        // was reset has a drop time of minus infinity and is free at once. raise() marks the
        // chosen slot before the next round, so no slot is dealt twice.
        if (!slot.isUp && now - slot.droppedAt > dropDelay(slot.order) + kDropPlay) chosen = s;
      }
      const std::size_t index = chosen ? *chosen : addSlot();
      Slot& slot = slots[index];
      slot.key = key;
      slot.order = static_cast<int>(i);
      slot.content().setPreview(windows[i]);
      slot.content().setIcon(icon);
      slot.view->prepare(minus(cardOrigin(i, n, *currentFrame), frame.origin));
      raise(index, true);
    }
    previewLog().debug("dealt " + std::to_string(n) + " cards of " + key);
  }
  placeHint(*currentFrame);
  panel_->setIgnoresMouseEvents(false);
  orderBelowBar(barFrame);
}

void PreviewCards::orderBelowBar(base::Rect bar) {
  if (controller_->barWindows) {
    for (const ui::Window* window : controller_->barWindows()) {
      if (!window || !window->isVisible() || !window->frame().intersects(bar)) continue;
      // The level is taken over first, because a window's level outranks its order: below the
      // bar's window means just below it only within one level.
      panel_->setLevel(window->level());
      panel_->orderWindow(platform::WindowOrdering::below, window->windowNumber());
      return;
    }
  }
  panel_->orderFrontRegardless();
}

void PreviewCards::raise(std::size_t index, bool fresh) {
  Slot& slot = slots[index];
  slot.isUp = true;
  slot.content().setKey(slot.key);
  slot.view->layer()->setZPosition(nextLayer);
  slot.view->animate(true, fresh, slot.order * kRiseStagger);
}

// `droppedAt` is the time of the call, before the stagger. A card already falling is left alone,
// so neither its time nor its animation starts over.
void PreviewCards::drop(std::size_t index) {
  Slot& slot = slots[index];
  if (!slot.isUp) return;
  slot.isUp = false;
  slot.droppedAt = ui::currentMediaTime();
  slot.content().setKey(std::nullopt);
  slot.view->animate(false, false, dropDelay(slot.order));
}

void PreviewCards::dropCards(const std::string& key) {
  for (std::size_t i = 0; i < slots.size(); ++i)
    if (slots[i].key == key) drop(i);
  scheduleTidy();
}

void PreviewCards::foldAll() {
  expectMainThread("PreviewCards.foldAll");
  currentKey.reset();
  currentFrame.reset();
  hint_->setHidden(true);
  letClicksThrough();
  std::vector<std::size_t> byLayer(slots.size());
  for (std::size_t i = 0; i < slots.size(); ++i) byLayer[i] = i;
  // Lowest layer first, so the group shown longest ago falls first. With A on layer 3 and B on
  // layer 5, A falls at once and B one group stagger later.
  std::stable_sort(byLayer.begin(), byLayer.end(), [this](std::size_t a, std::size_t b) {
    return slots[a].view->layer()->zPosition() < slots[b].view->layer()->zPosition();
  });
  std::vector<std::string> groups;
  for (const std::size_t i : byLayer) {
    const Slot& slot = slots[i];
    if (slot.key && slot.isUp && std::find(groups.begin(), groups.end(), *slot.key) == groups.end())
      groups.push_back(*slot.key);
  }
  if (!groups.empty()) previewLog().debug("folding " + std::to_string(groups.size()) + " groups");
  for (std::size_t g = 0; g < groups.size(); ++g) {
    cancelDrop(groups[g]);
    if (g == 0) {
      dropCards(groups[g]);
      continue;
    }
    drops.insert_or_assign(
        groups[g], base::runOnMain(dropLater(weakFactory_.weak(), groups[g], g * kGroupStagger)));
  }
}

base::Task<void> PreviewCards::dropLater(base::WeakPtr<PreviewCards> cards, std::string key,
                                         double delay) {
  co_await base::sleep(base::Seconds(delay));
  PreviewCards* self = cards.get();
  // The cards may be gone after the sleep. A cancelled task must stop before the erase, since
  // `drops` may by then hold a newer task under the same key.
  if (!self || base::isCancelled()) co_return;
  expectMainThread("PreviewCards.dropLater");
  self->drops.erase(key);
  self->dropCards(key);
}

// Each drop starts the wait anew, so the tidy runs after the last of them.
void PreviewCards::scheduleTidy() {
  if (tidying) tidying->cancel();
  tidying = base::runOnMain(tidyLater(weakFactory_.weak()));
}

base::Task<void> PreviewCards::tidyLater(base::WeakPtr<PreviewCards> cards) {
  co_await base::sleep(base::Seconds(kTidyDelay));
  PreviewCards* self = cards.get();
  if (!self || base::isCancelled()) co_return;
  expectMainThread("PreviewCards.tidy");
  // A raised card ends the tidy for good; the next dropCards() schedules another.
  if (std::any_of(self->slots.begin(), self->slots.end(), [](const Slot& s) { return s.isUp; }))
    co_return;
  self->panel_->orderOut();
  for (std::size_t i = 0; i < self->slots.size(); ++i) {
    self->reset(i);
    // The pictures go with the cards.
    self->slots[i].content().setPreview(std::nullopt);
  }
  previewLog().debug("tidied");
}

// Makes the slot free at once, with no fall. Both flags are cleared, the slot's and the view's, as
// the view goes by its own for clicks. The preview stays; tidyLater() clears it itself.
void PreviewCards::reset(std::size_t index) {
  Slot& slot = slots[index];
  slot.isUp = false;
  slot.key.reset();
  slot.droppedAt = -std::numeric_limits<double>::infinity();
  CardView& view = *slot.view;
  view.isUp = false;
  ui::Transaction tx;
  tx.setDisableActions(true);
  view.layer()->removeAllAnimations();
  view.layer()->setFilters({});
  view.setAlphaValue(0);
  view.setHidden(true);
}

void PreviewCards::hideAll() {
  expectMainThread("PreviewCards.hideAll");
  currentKey.reset();
  currentFrame.reset();
  // Waiting drops and the tidy are cancelled first, as their cards are reset here.
  for (auto& [key, task] : drops) task.cancel();
  drops.clear();
  if (tidying) tidying->cancel();
  tidying.reset();
  hint_->setHidden(true);
  for (std::size_t i = 0; i < slots.size(); ++i) reset(i);
  letClicksThrough();
  panel_->orderOut();
}

void PreviewCards::letClicksThrough() {
  // The panel is as wide as the screen; without a card shown, its clear
  // area must not keep clicks from the windows behind it while the cards fall.
  panel_->setIgnoresMouseEvents(true);
}

void PreviewCards::removeCard(std::uint32_t window) {
  expectMainThread("PreviewCards.removeCard");
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const auto& preview = slots[i].content().preview();
    // Falling cards of the window go too. The reset clears the key, so slotIndices() below finds
    // only the cards that remain.
    if (preview && preview->id() == window) reset(i);
  }
  if (!currentKey) return;
  const auto anchor = anchors.find(*currentKey);
  if (anchor == anchors.end()) return;
  const std::vector<std::size_t> ids = slotIndices(*currentKey);
  // With three cards the grid is 700 wide; with one gone it is 464, so the first card left starts
  // 232 left of the grid's middle.
  const base::Rect grid = gridFrame(ids.size(), anchor->second, frame);
  currentFrame = ids.empty() ? std::nullopt : std::optional(grid);
  if (ids.empty()) letClicksThrough();
  // The others slide together from where they are drawn now.
  ui::Transaction tx;
  for (std::size_t k = 0; k < ids.size(); ++k) {
    Slot& slot = slots[ids[k]];
    slot.order = static_cast<int>(k);
    CardView& view = *slot.view;
    const base::Point to = minus(cardOrigin(k, ids.size(), grid), frame.origin);
    // The drawn position is read before the view moves; a card already in place gets no animation.
    const ui::LayerState shown = view.layer()->presentation();
    view.setFrameOrigin(to);
    if (shown.position == to) continue;
    view.layer()->add(ui::BasicAnimation("position", shown.position, to, kSlideDuration,
                                         ui::TimingFunction::defaultCurve()),
                      "slide");
  }
}

std::optional<base::Rect> PreviewCards::hintFrame() const {
  if (!currentFrame || hint_->isHidden()) return std::nullopt;
  // The hint's frame is in the panel's coordinates; this turns it back to the screen's.
  return hint_->frame().offsetBy(frame.minX(), frame.minY());
}

void PreviewCards::placeHint(base::Rect grid) {
  const bool hidden = ThumbnailService::canCapture();
  hint_->setHidden(hidden);
  if (hidden) return;
  // The layout comes before the size is asked for, so that the size fits the hint's present
  // content.
  hint_->layoutSubtreeIfNeeded();
  const base::Size s = hint_->fittingSize();
  hint_->setFrame({grid.midX() - s.width / 2 - frame.minX(), grid.maxY() + kHintGap - frame.minY(),
                   s.width, s.height});
}

}  // namespace strandle
