// Files dragged over the bar and dropped on it. A drag that rests on a
// window-app tile brings that app forward (un-hiding it, un-minimising its
// windows, or raising them, their pictures rising in place first) and puts
// back the apps it brought forward before; one record per drag, told apart
// by the drag pasteboard's change count. A drop pins dropped apps, opens the
// files with the tile's app, or adds them as favourites.

#include <algorithm>

#include "base/continuation.h"
#include "base/main_thread.h"
#include "flights/window_animator.h"
#include "model/dock_store.h"
#include "platform/accessibility.h"
#include "platform/files.h"
#include "platform/pasteboards.h"
#include "platform/platform.h"
#include "system/lost_pids.h"
#include "ui/animation.h"

namespace strandle {

namespace {

constexpr const char* kFileURLType = "public.file-url";
// On-screen windows only, without desktop elements.
constexpr std::uint32_t kStackOptions = 0x11;
// How long the pictures of a rise take to grow; the app comes forward then.
constexpr double kRise = 0.18;
constexpr double kFrontWait = 1.5;

std::int64_t dragChangeCount() {
  return platform::Platform::current().pasteboards().named(platform::kDragPasteboard).changeCount();
}

base::Task<std::vector<WindowInfo>> readStack() {
  co_return WindowPresence::windowList(kStackOptions);
}

base::Task<void> raiseWindows(std::vector<WindowInfo> windows) {
  WindowPresence::raise(windows);
  co_return;
}

// What a rest on a tile works on.
struct Rest {
  platform::RunningApplicationRef app;
  DockItem item;
  std::optional<DisplayGroup> group;
  base::Rect rect;
  const DisplayGroup* groupPtr() const { return group ? &*group : nullptr; }
};

// The end of a rest: brings the risen app forward after its rise, waits for
// it to come to the front, then puts the windows that lay above the apps
// the drag left back on top of them, and lets the pictures go.
base::Task<void> finishRest(base::WeakPtr<DockStore> weak, std::int32_t pid,
                            std::optional<Rest> action) {
  if (action) {
    co_await base::sleep(base::Seconds(kRise));
    if (base::isCancelled()) co_return;
    if (DockStore* s = weak.get())
      s->activate(action->app, action->item, action->groupPtr(), action->rect);
  }
  const base::Instant start = base::continuousNow();
  for (;;) {
    const auto front = platform::Platform::current().workspace().frontmostApplication();
    const std::int32_t frontPID = front ? LostPIDs::pid(*front) : -1;
    if (frontPID == pid) break;
    if ((base::continuousNow().sinceBoot - start.sinceBoot) >= base::Seconds(kFrontWait)) break;
    co_await base::sleep(base::Seconds(0.02));
    if (base::isCancelled()) co_return;
  }
  co_await base::sleep(base::Seconds(0.05));
  if (base::isCancelled()) co_return;
  DockStore* s = weak.get();
  if (!s || !s->dragSession) co_return;
  const std::int64_t drag = s->dragSession->drag;
  const std::set<std::int32_t> left = s->dragSession->wentBack;
  const auto stackTask = s->dragSession->stack;
  const std::vector<WindowInfo> stack = co_await stackTask.value();

  // The lowest window of an app the drag left, and everything above it.
  std::optional<std::size_t> lowest;
  for (std::size_t i = stack.size(); i-- > 0;)
    if (left.count(stack[i].pid)) {
      lowest = i;
      break;
    }
  if (!lowest) {
    if (DockStore* s2 = weak.get()) s2->animator().sinkAllInPlace();
    co_return;
  }
  std::vector<WindowInfo> above;
  for (std::size_t i = 0; i <= *lowest; ++i)
    if (stack[i].pid != pid) above.push_back(stack[i]);
  std::reverse(above.begin(), above.end());
  co_await base::detached(base::QoS::userInitiated, raiseWindows(std::move(above))).value();

  if (DockStore* s3 = weak.get(); s3 && s3->dragSession && s3->dragSession->drag == drag)
    for (const std::int32_t p : left) s3->dragSession->wentBack.erase(p);
  co_await base::sleep(base::Seconds(0.06));
  if (base::isCancelled()) co_return;
  if (DockStore* s4 = weak.get()) s4->animator().sinkAllInPlace();
}

// Decides, once the drag has rested on a tile, what comes forward and what
// goes back (the part of a rest that runs without a wait).
void settleRest(DockStore& store, const Rest& rest, std::int32_t pid,
                const std::vector<WindowInfo>& stack) {
  WindowAnimator& animator = store.animator();
  DragSession& session = *store.dragSession;
  const platform::RunningApplicationRef& app = rest.app;

  bool bringForward = false;
  bool rose = false;
  const auto phase = animator.phase(pid);
  if (phase == WindowAnimator::Phase::hiding) {
    bringForward = true;
  } else if (phase) {
    // Showing or settling: already coming forward.
  } else if (store.shouldHide(app, rest.item, rest.groupPtr())) {
    // In front with a visible window of this tile.
  } else if (app->isHidden()) {
    bringForward = true;
  } else {
    bringForward = true;
    const auto mine = store.windows(rest.item, rest.groupPtr(), animator.windows(pid));
    if (std::any_of(mine.begin(), mine.end(), [](const AppWindow& w) { return !w.isMinimized; })) {
      std::vector<AppWindow> lifted;
      for (const AppWindow& w : mine)
        if (std::any_of(stack.begin(), stack.end(),
                        [&](const WindowInfo& info) { return info.id == w.id; }))
          lifted.push_back(w);
      rose = animator.riseInPlace(pid, lifted);
    }
  }

  // Put back what the drag brought forward before.
  auto& ax = platform::Platform::current().accessibility();
  for (auto it = session.shown.begin(); it != session.shown.end();) {
    if (it->first == pid) {
      ++it;
      continue;
    }
    const DragSession::Shown& shown = it->second;
    switch (shown.way.kind) {
      case DragSession::Way::Kind::unhidden:
        animator.hide(shown.app, shown.iconRect);
        break;
      case DragSession::Way::Kind::raised:
        session.wentBack.insert(it->first);
        break;
      case DragSession::Way::Kind::unminimized:
        for (const AppWindow& w : shown.way.windows)
          if (w.element)
            ax.setAttributeValue(*w.element, platform::ax::kMinimized, platform::AXValue(true));
        break;
    }
    it = session.shown.erase(it);
  }
  session.wentBack.erase(pid);
  for (const std::int32_t other : session.wentBack) {
    if (rose) {
      animator.holdInPlace(other);
    } else if (const auto effect = animator.inPlace.find(other); effect != animator.inPlace.end()) {
      const auto held = effect->second;
      held->state = WindowAnimator::InPlace::State::sinking;
      animator.animateInPlace(held, 1.0, 0.0, 0.12, ui::TimingFunction::easeIn(),
                              // Weakly: the effect's own animations keep this completion.
                              [&animator, weakHeld = std::weak_ptr(held), other] {
                                if (const auto effect = weakHeld.lock())
                                  animator.tearDown(effect, other);
                              });
    }
  }

  if (rose) {
    session.shown[pid] = DragSession::Shown{app, rest.rect, {DragSession::Way::Kind::raised, {}}};
  } else {
    animator.sinkInPlace(pid);
    if (bringForward) {
      DragSession::Way way = store.activate(app, rest.item, rest.groupPtr(), rest.rect);
      // The activation may have started a new drag record on its way.
      if (!store.dragSession) return;
      store.dragSession->shown[pid] = DragSession::Shown{app, rest.rect, std::move(way)};
    }
  }

  DragSession& now = *store.dragSession;
  if (now.finish) now.finish->cancel();
  now.finish = base::runOnMain(
      finishRest(store.weak(), pid, rose ? std::optional<Rest>(rest) : std::nullopt));
}

base::Task<void> restOnTile(base::WeakPtr<DockStore> weak,
                            std::optional<base::TaskHandle<void>> previous, Rest rest) {
  // Rests run strictly one after another, in the order of the hovers.
  if (previous) co_await previous->value();
  const std::int32_t pid = LostPIDs::pid(*rest.app);
  DockStore* s = weak.get();
  if (!s || !s->dragSession) co_return;
  const std::int64_t drag = s->dragSession->drag;
  const auto stackTask = s->dragSession->stack;
  const std::vector<WindowInfo> stack = co_await stackTask.value();
  if (DockStore* w = weak.get()) co_await w->animator().waitWhilePreparing(pid, base::Seconds(0.1));
  s = weak.get();
  if (base::isCancelled() || !s || !s->dragSession || s->dragSession->drag != drag) co_return;
  settleRest(*s, rest, pid, stack);
}

}  // namespace

void DockStore::beginDragSession(const DockItem& item) {
  expectMainThread("DockStore.beginDragSession");
  const std::int64_t change = dragChangeCount();
  if (!dragSession || dragSession->drag != change) {
    if (dragSession) {
      if (dragSession->rest) dragSession->rest->cancel();
      if (dragSession->finish) dragSession->finish->cancel();
    }
    animator_->clearInPlace();
    DragSession fresh;
    fresh.drag = change;
    fresh.stack = base::detached(base::QoS::userInitiated, readStack());
    dragSession = std::move(fresh);
  }
  if (!item.app) return;
  const bool inGroups =
      std::any_of(windowAppGroups->begin(), windowAppGroups->end(), [&](const DisplayGroup& g) {
        return std::any_of(g.items.begin(), g.items.end(),
                           [&](const DockItem& i) { return i.id == item.id; });
      });
  if (inGroups) animator_->preparePictures(item.app);
}

void DockStore::dragHover(const DockItem& item, const DisplayGroup* group, base::Rect frame) {
  expectMainThread("DockStore.dragHover");
  if (!item.app || LostPIDs::pid(*item.app) <= 0) return;
  if (group && group->slot.space && spaceMap && !spaceMap->shown.count(*group->slot.space)) return;
  if (!dragSession || dragSession->drag != dragChangeCount()) beginDragSession(item);
  if (!dragSession) return;
  Rest rest{item.app, item, group ? std::optional(*group) : std::nullopt, frame};
  dragSession->rest =
      base::runOnMain(restOnTile(weakFactory_.weak(), dragSession->rest, std::move(rest)));
}

base::Task<std::vector<FileURL>> DockStore::fileURLs(
    std::vector<platform::ItemProvider> providers) {
  expectMainThread("DockStore.fileURLs");
  std::vector<FileURL> out;
  for (const platform::ItemProvider& provider : providers) {
    const std::optional<std::string> data =
        co_await base::withContinuation<std::optional<std::string>>([&provider](auto resume) {
          provider.loadDataRepresentation(kFileURLType, std::move(resume));
        });
    if (!data) continue;
    if (auto url = FileURL::parse(*data); url && url->isFileURL()) out.push_back(std::move(*url));
  }
  co_return out;
}

void DockStore::dropFiles(const std::vector<FileURL>& urls, const std::optional<DockItem>& target,
                          bool pinningAllowed) {
  expectMainThread("DockStore.dropFiles");
  auto& mac = platform::Platform::current();
  const auto apps = std::count_if(urls.begin(), urls.end(),
                                  [](const FileURL& u) { return u.pathExtension() == "app"; });
  if (pinningAllowed && apps > 0 && static_cast<std::size_t>(apps) == urls.size()) {
    std::vector<std::string> list = pinnedIDs;
    std::size_t inserted = 0;
    for (const FileURL& url : urls) {
      const auto id = mac.fileSystem().bundleIdentifier(url.path());
      if (!id || id->empty() || *id == kFinder) continue;
      if (target && *id == target->id) continue;
      std::erase(list, *id);
      std::size_t index = list.size();
      if (target && target->id == kFinder) {
        index = inserted;
      } else if (target) {
        const auto at = std::find(list.begin(), list.end(), target->id);
        index = static_cast<std::size_t>(at - list.begin());
      }
      list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), *id);
      ++inserted;
    }
    setPinnedIDs(std::move(list));
    return;
  }
  if (!target) {
    if (!pinningAllowed) return;
    ui::withAnimation(ui::Animation::spring(0.22, 0.85, 0), [&] {
      // Items already among the favourites are moved, not repeated.
      const std::vector<FavoriteItem> items = favoriteItems(urls);
      if (!items.empty())
        insertFavorites(items, FavoriteTarget::gap(static_cast<int>(favorites->size())));
    });
    return;
  }
  if (!target->url || urls.empty()) return;
  std::vector<std::string> strings;
  for (const FileURL& url : urls) strings.push_back(url.absoluteString);
  mac.workspace().openURLs(strings, *target->url, platform::OpenConfiguration{}, nullptr);
}

}  // namespace strandle
