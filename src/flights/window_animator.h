#pragma once
// The flights of window pictures into an app's icon when it hides and out
// of it when it shows. For now it keeps the shared thumbnail service it will
// take its pictures from and the least the model relies on: no flight ever
// runs, so no app has a flight phase; a hide hides the app at once and a
// show shows and activates it when it has a window to show; `lastActivation`
// is kept and forgotten with its app; `onLand` is held for the flights to
// call. It already gives the app's window list and prepares pictures before
// a hover: the app's windows on screen without a picture younger than 2.0 s
// are captured into the thumbnail service (window_pictures.cpp).

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/geometry.h"
#include "base/time.h"
#include "flights/tile_flight.h"
#include "platform/workspace.h"
#include "system/lost_pids.h"
#include "system/window_presence.h"

namespace strandle {

class ThumbnailService;

class WindowAnimator {
 public:
  // The stage of an app's hide or show flight.
  enum class Phase { hiding, showing, settling };
  // The app the program itself brought forward last, and when.
  struct Activation {
    std::int32_t pid = 0;
    base::Date date;
  };

  explicit WindowAnimator(ThumbnailService& thumbnails) : thumbnails_(thumbnails) {}
  WindowAnimator(const WindowAnimator&) = delete;
  WindowAnimator& operator=(const WindowAnimator&) = delete;

  ThumbnailService& thumbnails() const { return thumbnails_; }

  // The phase of the app's running flight; none while no flight runs.
  std::optional<Phase> phase(std::int32_t /*pid*/) const { return std::nullopt; }
  // Hides the app into the tile at `into` (screen coordinates).
  void hide(const platform::RunningApplicationRef& app, base::Rect /*into*/) {
    if (app) app->hide();
  }
  // Shows and activates the app out of the tile at `from`; false, showing
  // nothing, when it has no window that is not minimised.
  bool show(const platform::RunningApplicationRef& app, base::Rect /*from*/) {
    if (!app) return false;
    const std::int32_t pid = LostPIDs::pid(*app);
    const auto listed = windows(pid);
    if (std::all_of(listed.begin(), listed.end(), [](const AppWindow& w) { return w.isMinimized; }))
      return false;
    app->unhide();
    app->activate(false);
    lastActivation = Activation{pid, base::Date::now()};
    return true;
  }
  // Readies the app's pictures for a hide; nothing to ready yet.
  void prepare(const platform::RunningApplicationRef& /*app*/) {}
  // Drops what is kept for the process.
  void forget(std::int32_t pid) {
    if (lastActivation && lastActivation->pid == pid) lastActivation.reset();
  }
  // The app's windows as Accessibility lists them, in the app's order; empty
  // for an app that does not answer within the main thread's short time-out.
  std::vector<AppWindow> windows(std::int32_t pid) const;
  // Captures the pictures a hide or a hover of the app will need.
  void preparePictures(const platform::RunningApplicationRef& app);
  // Apps whose pictures were asked for, oldest first (the state dump, tests).
  std::vector<std::int32_t> preparedPIDs;

  // An app was un-hidden; nothing is kept for it yet.
  void appDidUnhide(const platform::RunningApplicationRef& /*app*/) {}

  static constexpr float kWindowsTimeout = 0.1f;

  std::optional<Activation> lastActivation;
  // Called when a flight of window pictures has landed.
  std::function<void()> onLand;

  // --- Favourite-tile flights (favorite_tile_flights.cpp) ---
  // A file's icon drops into the tile square `tile` (screen coordinates).
  void flyIntoTile(const platform::Icon& icon, base::Rect tile);
  // A file's icon flies up out of the tile at `from` as its file opens.
  void flyUpFromTile(const platform::Icon& icon, base::Rect from);
  // The tile flights started, oldest first (the state dump, tests).
  std::vector<TileFlight> tileFlights;

 private:
  ThumbnailService& thumbnails_;
  // Gone with the animator: picture preparation still under way stops.
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace strandle
