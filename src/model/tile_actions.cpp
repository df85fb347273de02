// What the bars' app tiles ask of the model: opening a pinned app, toggling
// a running one (hide when it is in front with a window of the tile, else
// bring it forward), and the front-group test of the running dot.

#include <algorithm>

#include "base/main_thread.h"
#include "flights/window_animator.h"
#include "model/dock_store.h"
#include "platform/accessibility.h"
#include "platform/platform.h"
#include "system/lost_pids.h"

namespace strandle {

namespace {

// Turns a click on a tile into a launch, a hide or a bring-forward. The animator's phase for the
// app decides first, so a click during a flight reverses it; otherwise shouldHide compares the app
// and the tile's group with what is in front. Activations are stamped in the animator's
// lastActivation, which for kJustActivated seconds stands in for the workspace's front app. The
// ways of bringing an app forward end in focus, the animator's show, un-minimising or reopen.
constexpr double kJustActivated = 1.0;

const char* phaseName(const std::optional<WindowAnimator::Phase>& phase) {
  if (!phase) return "nil";
  switch (*phase) {
    case WindowAnimator::Phase::hiding:
      return "hiding";
    case WindowAnimator::Phase::showing:
      return "showing";
    case WindowAnimator::Phase::settling:
      return "settling";
  }
  return "nil";
}

bool isRecent(const std::optional<WindowAnimator::Activation>& activation) {
  // The bound is strict: a stamp 0.6 s old is recent, one exactly 1.0 s old is not.
  return activation &&
         base::Date::now().timeIntervalSince(activation->date) < base::Seconds(kJustActivated);
}

}  // namespace

void DockStore::reopen(const DockItem& item) {
  if (item.app) {
    if (item.app->isHidden()) item.app->unhide();
    const std::int32_t pid = LostPIDs::pid(*item.app);
    // An activation can only be stamped with a real pid; without one the item is marked as
    // launching instead.
    if (pid > 0)
      animator_->lastActivation = WindowAnimator::Activation{pid, base::Date::now()};
    else
      markLaunching(item.id);
  } else {
    markLaunching(item.id);
  }
  // With a URL the open request itself brings the app forward, since openApplication asks for
  // activation.
  if (!item.url) {
    if (item.app) item.app->activate(false);
    return;
  }
  openApplication(*item.url);
}

void DockStore::open(const DockItem& item, base::Rect frame) {
  expectMainThread("DockStore.open");
  regroupingIDs.insert(item.id);
  const bool hasGroupTile =
      std::any_of(windowAppGroups->begin(), windowAppGroups->end(), [&](const DisplayGroup& g) {
        return std::any_of(g.items.begin(), g.items.end(),
                           [&](const DockItem& i) { return i.id == item.id; });
      });
  if (!hasGroupTile) {
    // Any earlier entry goes first, so an item is listed once, at the front, with the frame of its
    // latest click.
    std::erase_if(openedFromPinned, [&](const auto& entry) { return entry.first == item.id; });
    openedFromPinned.insert(openedFromPinned.begin(), {item.id, frame});
  }
  reopen(item);
}

void DockStore::click(const DockItem& item, const DisplayGroup* group, base::Rect frame) {
  expectMainThread("DockStore.click");
  if (!item.app) {
    markLaunching(item.id);
    if (item.url) openApplication(*item.url);
    return;
  }
  const platform::RunningApplicationRef app = item.app;
  const std::int32_t pid = LostPIDs::pid(*app);
  // Phases, stamps and window lists are all keyed by pid, so without a valid one only reopen is
  // left.
  if (pid <= 0) return reopen(item);

  const auto phase = animator_->phase(pid);
  // Only the log line uses this; shouldHide tests the stamp for itself.
  const bool justActivated =
      isRecent(animator_->lastActivation) && animator_->lastActivation->pid == pid;
  // Flags in the log's own form for them: "true" or "false".
  const auto flag = [](bool b) { return b ? "true" : "false"; };
  log().debug(std::string("click ") + item.name + ": phase=" + phaseName(phase) +
              " hidden=" + flag(app->isHidden()) + " active=" + flag(app->isActive()) +
              " justActivated=" + flag(justActivated));

  if (phase == WindowAnimator::Phase::showing || phase == WindowAnimator::Phase::settling)
    return animator_->hide(app, frame);
  // A hiding app may not count as hidden yet, so its phase is tested before shouldHide, which
  // could otherwise ask for a second hide. activate then turns the flight round with show.
  if (phase == WindowAnimator::Phase::hiding || !shouldHide(app, item, group)) {
    activate(app, item, group, frame);
    return;
  }
  animator_->hide(app, frame);
}

bool DockStore::shouldHide(const platform::RunningApplicationRef& app, const DockItem& item,
                           const DisplayGroup* group) const {
  if (!app) return false;
  std::int32_t frontPID = 0;
  // A fresh stamp overrides the workspace, whichever app it names. If B was activated 0.3 s ago
  // while the workspace still reports A, a click on B may hide it and a click on A brings A
  // forward.
  if (isRecent(animator_->lastActivation)) {
    frontPID = animator_->lastActivation->pid;
  } else {
    const auto front = platform::Platform::current().workspace().frontmostApplication();
    if (!front) return false;
    frontPID = LostPIDs::pid(*front);
  }
  const std::int32_t pid = LostPIDs::pid(*app);
  if (app->isHidden() || pid != frontPID) return false;
  // Without window information a click on the front app hides it.
  if (!platform::Platform::current().accessibility().isProcessTrusted()) return true;
  if (group && !isFrontGroup(item, *group)) return false;
  const auto mine = windows(item, group, animator_->windows(pid));
  // An app with no windows here, or only minimised ones, is not hidden; the click goes on to
  // activate.
  return std::any_of(mine.begin(), mine.end(), [](const AppWindow& w) { return !w.isMinimized; });
}

DragSession::Way DockStore::activate(const platform::RunningApplicationRef& app,
                                     const DockItem& item, const DisplayGroup* group,
                                     base::Rect frame) {
  expectMainThread("DockStore.activate");
  using Way = DragSession::Way;
  const std::int32_t pid = LostPIDs::pid(*app);
  const auto phase = animator_->phase(pid);
  if (!app->isHidden() && !phase) {
    // Without a group, or with one that has no Space, this list is empty and the step is skipped.
    // It is also empty when the Space is already shown.
    const auto away = windows(pid, group ? group->slot.space : std::nullopt);
    if (!away.empty()) {
      focus(away.front(), app);
      return Way{Way::Kind::raised, {}};
    }
  }
  if (app->isHidden() || phase == WindowAnimator::Phase::hiding) {
    // If the animator cannot show the app, reopen unhides it instead; the caller is told unhidden
    // either way.
    if (!animator_->show(app, frame)) reopen(item);
    return Way{Way::Kind::unhidden, {}};
  }

  auto& ax = platform::Platform::current().accessibility();
  const auto mine = windows(item, group, animator_->windows(pid));
  // The empty test is needed because all_of is true for an empty list, and an app without windows
  // must get as far as reopen.
  if (!mine.empty() &&
      std::all_of(mine.begin(), mine.end(), [](const AppWindow& w) { return w.isMinimized; })) {
    for (const AppWindow& w : mine)
      if (w.element)
        ax.setAttributeValue(*w.element, platform::ax::kMinimized, platform::AXValue(false));
    app->activate(false);
    animator_->lastActivation = WindowAnimator::Activation{pid, base::Date::now()};
    return Way{Way::Kind::unminimized, mine};
  }
  // The group's first window that is not minimised is raised before the app is activated, so that
  // the clicked tile's window leads. It is noted as the front window even when it has no element
  // to raise.
  if (group && (group->display || group->slot.space) && !mine.empty()) {
    const auto first =
        std::find_if(mine.begin(), mine.end(), [](const AppWindow& w) { return !w.isMinimized; });
    if (first != mine.end()) {
      if (first->element) {
        ax.setAttributeValue(*first->element, platform::ax::kMain, platform::AXValue(true));
        ax.performAction(*first->element, platform::ax::kRaise);
      }
      noteFrontWindow(*first);
    }
  }
  reopen(item);
  return Way{Way::Kind::raised, {}};
}

void DockStore::openApplication(const std::string& url) {
  platform::OpenConfiguration configuration;
  configuration.activates = true;
  platform::Platform::current().workspace().openApplication(
      url, configuration, [url](platform::RunningApplicationRef, std::optional<std::string> error) {
        if (error) log().error("Could not open " + url + ": " + *error);
      });
}

bool DockStore::isFrontGroup(const DockItem& item, const DisplayGroup& group) const {
  if (!item.app) return false;
  const std::int32_t pid = LostPIDs::pid(*item.app);
  // Only a known, different front display rules the group out; an unknown one does not.
  if (group.display)
    if (auto d = frontDisplays->find(pid); d != frontDisplays->end() && d->second != *group.display)
      return false;
  if (!group.slot.space) return true;
  const auto front = frontSpaces->find(pid);
  // The app's front Space being unknown counts as a match, so several groups may pass here at
  // once.
  if (front == frontSpaces->end() || front->second == *group.slot.space) return true;
  // The front window may be on a Space for which the app has no group on this display; then its
  // first group here stands for it. With groups on Spaces 3 and 5 and the front on 7, the group on
  // 3 answers true and the one on 5 false. Were there also a group on 7, both would answer false.
  const DisplayGroup* first = nullptr;
  for (const DisplayGroup& g : *windowAppGroups) {
    if (g.slot.display != group.slot.display) continue;
    if (std::none_of(g.items.begin(), g.items.end(),
                     [&](const DockItem& i) { return i.id == item.id; }))
      continue;
    if (g.slot.space == front->second) return false;
    if (!first) first = &g;
  }
  return first && first->id() == group.id();
}

}  // namespace strandle
