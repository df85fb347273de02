#pragma once
// The one owner of every effect in which pictures of other apps' windows
// move on the screen: an app's windows flying into its tile when it hides
// and back out when it shows (hide_show_flights.cpp), and window pictures
// rising, holding and sinking in place while a file is dragged over the bar
// (in_place_effects.cpp). Pictures are drawn on one transparent overlay
// panel per display; they come from the shared thumbnail service's cache,
// which the animator fills ahead of a click (window_pictures.cpp).
//
// One instance for the life of the process: the application controller makes
// it with the shared ThumbnailService, which it holds, and hands it to the
// model, which holds it in turn and calls
// it on clicks, hovers and drags, reads and records `lastActivation`, and
// reads and changes `inPlace` entries in its drag handling. This library sits
// below the model: what it needs of the model comes through `onLand`.
//
// Confined to the main thread. Flights and in-place effects carry a leg
// number that every new animation raises; a completion acts only while its
// leg is current. Layers are frozen at what is drawn before they are
// re-aimed, so a turn-around starts where the pictures are. The one piece of
// work off the main thread is the window read of `preparePictures`.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "base/geometry.h"
#include "base/task.h"
#include "base/time.h"
#include "base/weak.h"
#include "flights/overlay_window.h"
#include "flights/tile_flight.h"
#include "platform/image.h"
#include "platform/workspace.h"
#include "system/window_presence.h"
#include "ui/layer.h"
#include "ui/timing.h"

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
  // A window's picture and its frame on screen (y up).
  struct Picture {
    base::Rect frame;
    platform::ImageRef image;
  };
  // The running hide or show flight of one app, shared with its legs'
  // completions.
  struct Flight {
    OverlayWindow* overlay = nullptr;
    std::vector<Picture> pictures;
    std::vector<std::shared_ptr<ui::Layer>> layers;
    Phase phase = Phase::hiding;
    int leg = 0;
  };
  // An app's window pictures lifted, held or sunk in place during a drag.
  struct InPlace {
    enum class State { rising, holding, sinking };
    struct Part {
      OverlayWindow* overlay = nullptr;
      std::shared_ptr<ui::Layer> layer;
      base::Rect frame;  // the window's full frame on screen
    };
    std::vector<Part> parts;
    State state = State::rising;
    int leg = 0;
  };
  // A window list and when it was read.
  struct WindowList {
    std::vector<AppWindow> windows;
    base::Date date;
  };

  // Flights.
  static constexpr double kLegDuration = 0.28;
  static constexpr double kHiddenOpacity = 0.15;
  static constexpr double kIconShare = 0.8;
  static constexpr double kSettle = 0.15;
  static constexpr double kReopenEcho = 0.5;
  // Window lists and picture ages.
  static constexpr double kListAge = 2.0;
  static constexpr double kPreparedAge = 2.0;
  static constexpr double kHideAge = 3.0;
  static constexpr double kRiseAge = 2.0;
  static constexpr double kHoldAge = 10.0;
  // Accessibility reads on the main thread give up after this.
  static constexpr float kWindowsTimeout = 0.1f;
  // Apps whose preparation is remembered for the hover tests and the dump.
  static constexpr std::size_t kPreparedRecord = 64;

  explicit WindowAnimator(std::shared_ptr<ThumbnailService> thumbnails);
  ~WindowAnimator();
  WindowAnimator(const WindowAnimator&) = delete;
  WindowAnimator& operator=(const WindowAnimator&) = delete;

  ThumbnailService& thumbnails() const { return *thumbnails_; }

  // --- State, windows and preparation ---

  // The phase of the app's flight; `hiding` while its hide waits for pictures.
  std::optional<Phase> phase(std::int32_t pid) const;
  // The app's windows: a list read less than 2.0 s ago, else a read with a
  // 0.1 s time-out; empty for an app that once did not answer.
  std::vector<AppWindow> windows(std::int32_t pid);
  // Keeps the list as the app's latest; an empty one removes the app's entry,
  // so it is read again on every call.
  void cacheWindows(const std::vector<AppWindow>& windows, std::int32_t pid);
  // The pointer rests on the app's tile: its pictures are brought up to date.
  void prepare(const platform::RunningApplicationRef& app);
  // The pointer approaches the bar or a drag begins: the app's window list
  // is read off the main thread and its pictures taken side by side.
  void preparePictures(const platform::RunningApplicationRef& app);
  // Waits while the app's preparation runs, at most `timeout`.
  base::Task<void> waitWhilePreparing(std::int32_t pid, base::Seconds timeout);
  // The app has gone: what is kept for its process id goes with it.
  void forget(std::int32_t pid);

  // --- Panels and geometry ---

  // The overlay panel of the screen that holds the rectangle's centre.
  OverlayWindow& overlay(base::Rect screenRect);
  // A window-server frame (y down from the first screen's top) on screen (y up).
  static base::Rect screenFrame(base::Rect windowFrame);
  // Stops the layers' animations where they are drawn now.
  static void freeze(const std::vector<std::shared_ptr<ui::Layer>>& layers);

  // --- Hide and show flights ---

  // Hides the app, flying its window pictures into the tile at `into`.
  void hide(const platform::RunningApplicationRef& app, base::Rect into);
  // Brings the app forward out of the tile at `from`; false, dropping the
  // kept pictures, when it has no window that is not minimised (an app that
  // does not answer has none).
  bool show(const platform::RunningApplicationRef& app, base::Rect from);
  // The app was un-hidden (the workspace says so).
  void appDidUnhide(const platform::RunningApplicationRef& app);

  // --- In-place effects during a drag ---

  // Lifts pictures of the windows in place; true when the app's effect rises now.
  bool riseInPlace(std::int32_t pid, const std::vector<AppWindow>& windows);
  // Keeps the app's pictures where they are, or shows them at once.
  void holdInPlace(std::int32_t pid);
  // Fades the app's pictures away and ends the effect.
  void sinkInPlace(std::int32_t pid);
  // The drag is over: every effect goes away.
  void sinkAllInPlace();
  // A new drag: every effect ends at once.
  void clearInPlace();
  // Moves the effect's pictures to their frames scaled by `scale` around the
  // centre, at `opacity`; `completion` runs once all have arrived, unless
  // another animation, hold or teardown came first.
  void animateInPlace(const std::shared_ptr<InPlace>& effect, double scale, double opacity,
                      double duration, ui::TimingFunction timing,
                      std::function<void()> completion = nullptr);
  // Ends the effect: its pictures go and its entry too.
  void tearDown(const std::shared_ptr<InPlace>& effect, std::int32_t pid);
  static void setZPosition(const InPlace& effect, double z);

  // --- Fields the model uses ---

  std::optional<Activation> lastActivation;
  std::map<std::int32_t, std::shared_ptr<InPlace>> inPlace;
  // Called when a flight has ended and its pictures are gone.
  std::function<void()> onLand;

  // --- State, open to the dump and the tests ---

  std::map<std::uint32_t, std::unique_ptr<OverlayWindow>> overlays;
  std::map<std::int32_t, std::shared_ptr<Flight>> flights;
  std::map<std::int32_t, std::vector<Picture>> hiddenPictures;
  std::map<std::int32_t, WindowList> windowLists;
  std::set<std::int32_t> unanswered;
  std::set<std::int32_t> pendingHides;
  std::set<std::int32_t> preparing;
  std::map<std::int32_t, base::Date> reopens;
  // The latest apps whose pictures were asked for, oldest first.
  std::vector<std::int32_t> preparedPIDs;
  // --- Favourite-tile flights (favorite_tile_flights.cpp) ---
  // A file's icon drops into the tile square `tile` (screen coordinates).
  void flyIntoTile(const platform::Icon& icon, base::Rect tile);
  // A file's icon flies up out of the tile at `from` as its file opens.
  void flyUpFromTile(const platform::Icon& icon, base::Rect from);
  // The tile flights started, oldest first (the state dump, tests).
  std::vector<TileFlight> tileFlights;

 private:
  // A tile flight's picture and the overlay panel it lies on.
  struct TilePicture {
    OverlayWindow* panel = nullptr;
    std::shared_ptr<ui::Layer> layer;
  };
  // Draws the flight's picture at its start and records the flight; none
  // for an icon without a bitmap.
  std::optional<TilePicture> startTileFlight(TileFlight flight);
  // Moves the picture along one leg; `then` runs when it arrives.
  void runTileLeg(OverlayWindow& panel, const std::shared_ptr<ui::Layer>& layer,
                  const TileFlight::Leg& leg, std::function<void()> then);
  // The drop's second leg: the picture shrinks into the tile's middle and goes.
  void shrinkIntoTile(const std::shared_ptr<ui::Layer>& layer, OverlayWindow& overlay,
                      base::Rect target);
  // A completion that takes the flight's picture off its panel.
  std::function<void()> removesTilePicture(OverlayWindow& panel, std::shared_ptr<ui::Layer> layer);
  void startHide(const platform::RunningApplicationRef& app, std::vector<Picture> pictures,
                 base::Rect into);
  void fly(const std::shared_ptr<Flight>& flight, const platform::RunningApplicationRef& app,
           bool hiding, base::Rect iconRect);
  void land(const std::shared_ptr<Flight>& flight, int leg, bool hiding, std::int32_t pid,
            const platform::RunningApplicationRef& app);
  void finish(const std::shared_ptr<Flight>& flight, std::int32_t pid);
  // The tasks hold the animator weakly: they stop once it is gone.
  static base::Task<void> waitForPictures(base::WeakPtr<WindowAnimator> weak, std::int32_t pid,
                                          platform::RunningApplicationRef app,
                                          std::vector<AppWindow> visible, base::Rect into);
  static base::Task<void> settle(base::WeakPtr<WindowAnimator> weak, std::shared_ptr<Flight> flight,
                                 int leg, std::int32_t pid);
  static base::Task<void> runPreparation(base::WeakPtr<WindowAnimator> weak, std::int32_t pid);
  static base::Task<void> waitOnPreparation(base::WeakPtr<WindowAnimator> weak, std::int32_t pid,
                                            base::Seconds timeout);
  // A rising effect as the drag's end found it.
  struct Noted {
    std::int32_t pid = 0;
    std::shared_ptr<InPlace> effect;
    int leg = 0;
  };
  static base::Task<void> sinkRisingLater(base::WeakPtr<WindowAnimator> weak,
                                          std::vector<Noted> rising, bool waits);
  void notePrepared(std::int32_t pid);
  // A completion that ends the effect, which it shares.
  std::function<void()> endsEffect(const std::shared_ptr<InPlace>& effect, std::int32_t pid);
  std::optional<platform::ImageRef> freshPicture(std::uint32_t window, double maxAge) const;

  const std::shared_ptr<ThumbnailService> thumbnails_;
  // Declared last: tasks and completions stop acting once the animator goes.
  base::WeakPtrFactory<WindowAnimator> weak_{this};
};

}  // namespace strandle
