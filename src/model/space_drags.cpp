// Dragging an app tile out of its desktop group onto another desktop of
// the bar: the drag's payload on the pasteboard and its reader, the drag's
// origin, the empty-desktop slots it reveals, the place it aims at (or that
// refuses it, a full-screen Space), and the drop that moves the app's
// windows of that group to the other Space.

#include <algorithm>
#include <cmath>

#include "base/main_thread.h"
#include "flights/window_animator.h"
#include "model/dock_store.h"
#include "platform/pasteboards.h"
#include "platform/platform.h"
#include "platform/valid_utf8.h"
#include "system/lost_pids.h"
#include "system/spaces.h"
#include "ui/animation.h"

namespace strandle {

namespace {

// Carries a tile's drag from start to drop as two lines of text, the item's id and its group's id.
// Pointer updates and the drop both read that text back and look the group up again among the
// current groups. Meanwhile the origin, the revealed empty desktops, the target and the refused
// slot are kept in observable fields. A drop checks both Spaces afresh, hands the windows over and
// then clears those fields, whether or not anything moved.
constexpr const char* kIconType = "com.tarnell.morvane.icon";
constexpr const char* kTextType = "public.utf8-plain-text";
// How far beside a desktop place the pointer still aims at it.
constexpr double kReach = 8.0;

platform::Pasteboard& dragPasteboard() {
  return platform::Platform::current().pasteboards().named(platform::kDragPasteboard);
}

bool sameSlot(const std::optional<Slot>& a, const std::optional<Slot>& b) {
  return a == b;
}

}  // namespace

ui::DragItem DockStore::iconItemProvider(const DockItem& item, const DisplayGroup* group) {
  expectMainThread("DockStore.iconItemProvider");
  if (group) beginGroupDrag(*group);
  // Without a group the text still ends in the newline, so it splits into an id and an empty key.
  // dragPayload reads only the kIconType copy.
  const std::string text = item.id + "\n" + (group ? group->id() : std::string());
  return ui::DragItem::withData({{kTextType, text}, {kIconType, text}});
}

std::optional<DockStore::IconDrag> DockStore::dragPayload() {
  expectMainThread("DockStore.dragPayload");
  platform::Pasteboard& board = dragPasteboard();
  const std::int64_t change = board.changeCount();
  // The text is read once per pasteboard change count, as this runs on each pointer update. A
  // missing or undecodable payload is remembered too, as no text, and is not read again until the
  // count changes.
  if (!draggedPayload || draggedPayload->change != change) {
    std::optional<std::string> text;
    const auto types = board.types();
    if (std::find(types.begin(), types.end(), kIconType) != types.end())
      if (const auto data = board.data(kIconType)) {
        std::string bytes(data->begin(), data->end());
        // Bytes that do not decode as UTF-8 give no text.
        if (platform::validUTF8(bytes) == bytes) text = std::move(bytes);
      }
    draggedPayload = DraggedPayload{change, std::move(text)};
  }
  if (!draggedPayload->text) return std::nullopt;
  const std::string& text = *draggedPayload->text;
  const auto newline = text.find('\n');
  const std::string id = text.substr(0, newline);
  if (id.empty()) return std::nullopt;
  std::string key;
  if (newline != std::string::npos) {
    key = text.substr(newline + 1);
    // Anything after a second newline is dropped: "a\nb\nc" gives id "a" and key "b".
    key = key.substr(0, key.find('\n'));
  }
  IconDrag drag{id, std::nullopt};
  // The group is looked up anew on each call, not cached with the text. If it has gone since the
  // drag began, the drag comes back without a group, and both the aiming and the drop turn it
  // down.
  for (const DisplayGroup& g : *windowAppGroups)
    if (g.id() == key) {
      drag.group = g;
      break;
    }
  return drag;
}

void DockStore::beginGroupDrag(const DisplayGroup& group) {
  const auto& space = group.slot.space;
  // A full-screen Space cannot give windows away, so such a drag never gets an origin, and without
  // one revealEmptyDesktops does nothing.
  if (!space || !spaceMap || spaceMap->fullScreen.count(*space)) return;
  draggedFrom.set(group);
  showsEmptyDesktops.set(false);
}

void DockStore::revealEmptyDesktops() {
  if (!draggedFrom.get() || showsEmptyDesktops.get()) return;
  ui::withAnimation(ui::Animation::spring(0.2, 0.85, 0), [this] { showsEmptyDesktops.set(true); });
}

std::optional<Slot> DockStore::refusedSlot(const Slot& slot) const {
  if (slot.space && spaceMap && spaceMap->fullScreen.count(*slot.space)) return slot;
  return std::nullopt;
}

void DockStore::updateSpaceDropTarget(base::Point p) {
  expectMainThread("DockStore.updateSpaceDropTarget");
  const auto source = dragPayload();
  if (!source || !source->group) return;
  const DisplayGroup& from = *source->group;
  // Sets the origin if the drag has none by now; an existing one is left alone, since
  // beginGroupDrag would also hide the empty desktops again.
  if (!draggedFrom.get()) beginGroupDrag(from);

  std::optional<Slot> target, refused;
  const auto bar = std::find_if(barFrames.begin(), barFrames.end(),
                                [&](const base::Rect& f) { return f.contains(p); });
  if (bar != barFrames.end()) {
    // A place belongs to the bar under the pointer when its centre lies inside that bar.
    std::vector<const SpaceFrame*> places;
    for (const auto& [key, place] : spaceFrames)
      if (bar->contains(base::Point{place.frame.midX(), place.frame.midY()}))
        places.push_back(&place);

    double rightmost = -INFINITY;
    bool hasSourceGroups = false;
    for (const SpaceFrame* place : places)
      if (place->isGroup && place->slot.display == from.slot.display) {
        hasSourceGroups = true;
        rightmost = std::max(rightmost, place->frame.maxX());
      }
    // Empty desktops appear only once the pointer has passed the right edge of the last group on
    // the source's own display. On another display's bar hasSourceGroups stays false and nothing
    // is revealed.
    if (hasSourceGroups && p.x > rightmost) revealEmptyDesktops();

    const SpaceFrame* kept = nullptr;
    double keptDistance = 0;
    for (const SpaceFrame* place : places) {
      const double d =
          std::max(0.0, std::max(place->frame.minX() - p.x, p.x - place->frame.maxX()));
      // The nearest place wins. A tie keeps the earlier one, and a place directly under the
      // pointer (distance 0) is not replaced. For a frame from x 100 to 140, a pointer at 146 is 6
      // away and within kReach, while one at 149 is 9 away and aims at nothing.
      if (!kept || (keptDistance > 0 && d < keptDistance)) {
        kept = place;
        keptDistance = d;
      }
    }
    if (kept && keptDistance <= kReach) {
      const Slot candidate = kept->slot;
      // Only a full-screen Space is reported as refused. Aiming at the source's own Space gives
      // neither a target nor a refusal.
      refused = refusedSlot(candidate);
      const bool takes = from.slot.space && candidate.space &&
                         *candidate.space != *from.slot.space && spaceMap &&
                         !spaceMap->fullScreen.count(*from.slot.space) &&
                         !spaceMap->fullScreen.count(*candidate.space);
      if (takes) target = candidate;
    }
  }
  // Both values are empty when the pointer is over no bar or near no place, so these writes also
  // clear an earlier target or refusal.
  if (!sameSlot(spaceDropTarget.get(), target)) spaceDropTarget.set(target);
  if (!sameSlot(spaceDropRefused.get(), refused)) spaceDropRefused.set(refused);
}

bool DockStore::dropIcon(const Slot& target) {
  expectMainThread("DockStore.dropIcon");
  // The checks sit in a lambda so that each early return still reaches the clean-up below.
  const bool moved = [&] {
    const auto source = dragPayload();
    if (!source || !source->group) return false;
    const DisplayGroup& from = *source->group;
    if (!from.slot.space || !target.space || *from.slot.space == *target.space) return false;
    if (!spaceMap || spaceMap->fullScreen.count(*from.slot.space) ||
        spaceMap->fullScreen.count(*target.space))
      return false;
    const auto item = std::find_if(from.items.begin(), from.items.end(),
                                   [&](const DockItem& i) { return i.id == source->id; });
    if (item == from.items.end()) return false;
    return moveWindows(*item, from, target.display, target.space);
  }();
  isDragSource();
  return moved;
}

bool DockStore::moveWindows(const DockItem& item, const DisplayGroup& from, std::uint32_t display,
                            std::optional<std::uint64_t> space) {
  expectMainThread("DockStore.moveWindows");
  if (!item.app) return false;
  const std::int32_t pid = LostPIDs::pid(*item.app);
  if (!space || !from.slot.space) return false;
  const std::uint64_t source = *from.slot.space;

  // Two sources are joined: the animator's windows that belong to this group, and those known from
  // the Space map when the source Space is not shown. A window may be in both, hence the duplicate
  // test below.
  std::vector<AppWindow> candidates = windows(item, &from, animator_->windows(pid));
  const auto away = windows(pid, from.slot.space);
  candidates.insert(candidates.end(), away.begin(), away.end());
  std::vector<std::uint32_t> numbers;
  for (const AppWindow& w : candidates) {
    if (w.isMinimized || !spaceMap || spaceMap->windowSpaces.empty()) continue;
    const auto spaces = spaceMap->windowSpaces.find(w.id);
    // Only a window on the source Space alone is moved. With source 3, a window on {3} goes, while
    // one on {3, 4} stays, as does one the map does not know.
    if (spaces == spaceMap->windowSpaces.end() || spaces->second.size() != 1 ||
        spaces->second.front() != source)
      continue;
    if (std::find(numbers.begin(), numbers.end(), w.id) == numbers.end()) numbers.push_back(w.id);
  }
  if (numbers.empty()) return false;
  // Nothing the store remembers has changed yet, so a failed move leaves the grouping as it was.
  if (!Spaces::moveWindowsBridged(numbers, *space)) {
    log().notice("could not move the windows of " + item.name + " to Space " +
                 std::to_string(*space));
    return false;
  }

  // The app's remembered slots trade the source for the target before the rebuild; its other slots
  // are kept.
  SlotSet seen = seenSlots.count(pid) ? seenSlots[pid] : SlotSet{};
  seen.erase(Slot{from.slot.display, from.slot.space});
  seen.insert(Slot{display, space});
  seenSlots[pid] = std::move(seen);
  regroupingIDs.insert(item.id);
  rebuildAnimated(0.35, 0.88);

  const base::WeakPtr<DockStore> weak = weakFactory_.weak();
  // The pointer is passed as a parameter, not captured: the coroutine keeps its own copy of a
  // parameter, while a capture would die with this temporary lambda during the sleep. It is weak
  // because the store may be gone by then.
  base::runOnMain([](base::WeakPtr<DockStore> weak) -> base::Task<void> {
    co_await base::sleep(base::Seconds(0.2));
    if (DockStore* store = weak.get()) store->requestWindowRead(true);
  }(weak));
  return true;
}

void DockStore::isDragSource() {
  expectMainThread("DockStore.isDragSource");
  // showsEmptyDesktops needs no test here, as revealEmptyDesktops turns it on only while an origin
  // is set. Returning early spares observers of the origin a needless notice.
  if (!draggedFrom.get() && !spaceDropTarget.get() && !spaceDropRefused.get()) return;
  ui::withAnimation(ui::Animation::spring(0.2, 0.85, 0), [this] {
    draggedFrom.set(std::nullopt);
    showsEmptyDesktops.set(false);
    if (spaceDropTarget.get()) spaceDropTarget.set(std::nullopt);
    if (spaceDropRefused.get()) spaceDropRefused.set(std::nullopt);
  });
}

}  // namespace strandle
