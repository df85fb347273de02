// The bar pointer on the simulated Mac: which moves count as near a bar, the
// smoothed speed and the glow's scale on the virtual clock, the settle after
// the pointer rests (a task per move that holds the model), drags, the
// process-wide move count and the main thread; then the glow in
// the bar as the pointer comes, speeds up, rests and leaves, read from the
// layout dump at presentation values.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "barview/bar_pointer.h"
#include "barview_fixture.h"
#include "off_main_thread.h"
#include "sim/services.h"
#include "ui/backing_store.h"
#include "ui/renderer.h"

namespace strandle {
namespace {

// A Mac with the program's bar pointer only (no app): each handled event
// counts once, and the bars are whatever the test says. The pointer starts
// resting at `kRest`, near the bar, without having moved there.
const base::Point kRest{300, 20};

class BarPointerTest : public BarViewTest {
 protected:
  void SetUp() override {
    mac_ = std::make_unique<sim::SimulatedMac>(sim::Scenario::parse(
        R"({"displays": [{"id": 1, "frame": [0, 0, 1512, 982]}], "pointer": [300, 20]})"));
    installed_.emplace(*mac_);
  }
  void TearDown() override {
    pointer_.reset();
    BarViewTest::TearDown();
  }
  // A new pointer model over `frames`.
  void start(std::vector<base::Rect> frames) {
    if (pointer_) {
      // A pending settle holds the last model: end it, so that model goes.
      if (pointer_->settle) pointer_->settle->cancel();
      pointer_.reset();
      advance(0);
    }
    pointer_ = BarPointer::make();
    pointer_->barFrames = [frames] { return frames; };
    pointer_->onMoveNear = [this](base::Point p) { nearMoves_.push_back(p); };
    nearMoves_.clear();
  }
  // A move to `p`, `after` seconds after the previous one.
  void moveAfter(double after, base::Point p) {
    advance(after);
    mac().movePointer(p);
  }
  BarPointer& pointer() { return *pointer_; }

  std::shared_ptr<BarPointer> pointer_;
  std::vector<base::Point> nearMoves_;
};

const base::Rect kBar{0, 0, 1000, 64};

struct ZoneCase {
  const char* name;
  base::Point at;
  bool near;
};

TEST_F(BarPointerTest, NearMeansInsideTheBarOrUpTo40PointsAboveIt) {
  const ZoneCase cases[] = {
      {"just under the zone's top", {500, 103.9}, true},
      {"the zone's top edge", {500, 104}, false},
      {"the bar's right edge", {1000, 10}, false},
      {"the bar's bottom left corner", {0, 0}, true},
      {"left of the bar", {-0.1, 10}, false},
      {"under the bar", {500, -0.1}, false},
      {"on the second bar", {1600, 70}, true},
  };
  for (const ZoneCase& c : cases) {
    SCOPED_TRACE(c.name);
    start({kBar, {1512, 0, 800, 50}});
    mac().movePointer(c.at);
    EXPECT_EQ(pointer().isNear.get(), c.near);
    EXPECT_EQ(pointer().location.get(), (c.near ? c.at : base::Point{0, 0}));
    EXPECT_EQ(nearMoves_, c.near ? std::vector<base::Point>{c.at} : std::vector<base::Point>{});
  }
}

TEST_F(BarPointerTest, TheFirstMoveNearABarLeavesTheSpeedAtRest) {
  start({kBar});
  moveAfter(3.0, {200, 30});
  EXPECT_EQ(pointer().speed, 0);
  EXPECT_EQ(pointer().scale.get(), 1.0);
  ASSERT_TRUE(pointer().lastMove);
  EXPECT_EQ(pointer().lastMove->point, (base::Point{200, 30}));
  EXPECT_DOUBLE_EQ(pointer().lastMove->time, base::uptime().count());
}

// Moves near the bar after a first one at (100, 30): each is (seconds after
// the previous move, points to the right of it).
struct SpeedCase {
  const char* name;
  std::vector<std::pair<double, double>> moves;
  double speed, scale;
};

TEST_F(BarPointerTest, SpeedIsSmoothedAndTheScaleFollowsItInSteps) {
  const SpeedCase cases[] = {
      {"30 points in 0.01 s from rest", {{0.01, 30}}, 1200, 0.55},
      {"a second such move", {{0.01, 30}, {0.01, 30}}, 1920, 0.45},
      {"moves 0.0005 s apart count as 0.001 s", {{0.0005, 3}}, 1200, 0.55},
      {"1500 points per second or more", {{0.01, 100}}, 4000, 0.45},
      {"68 points per second rounds to 1", {{0.01, 1.7}}, 68, 1.0},
      {"68.4 points per second rounds to 0.95", {{0.01, 1.71}}, 68.4, 0.95},
      {"no distance decays the speed", {{0.01, 30}, {0.01, 0}}, 720, 0.75},
  };
  for (const SpeedCase& c : cases) {
    SCOPED_TRACE(c.name);
    start({kBar});
    base::Point at{100, 30};
    mac().movePointer(at);
    for (const auto& [after, dx] : c.moves) {
      at.x += dx;
      moveAfter(after, at);
    }
    EXPECT_NEAR(pointer().speed, c.speed, 1e-6);
    EXPECT_DOUBLE_EQ(pointer().scale.get(), c.scale);
  }
}

TEST_F(BarPointerTest, TheSpeedSettles80MillisecondsAfterTheLastMoveNearABar) {
  start({kBar});
  mac().movePointer({100, 30});
  moveAfter(0.01, {130, 30});
  ASSERT_EQ(pointer().scale.get(), 0.55);
  advance(0.079);
  EXPECT_EQ(pointer().scale.get(), 0.55);
  advance(0.002);
  EXPECT_EQ(pointer().speed, 0);
  EXPECT_EQ(pointer().scale.get(), 1.0);
}

TEST_F(BarPointerTest, AMoveWithinTheSettleTimeCancelsTheReset) {
  start({kBar});
  mac().movePointer({100, 30});
  moveAfter(0.01, {130, 30});  // 1200 points per second
  moveAfter(0.05, {130, 30});  // resting in place: 720
  advance(0.05);               // past the first move's settle time
  EXPECT_NEAR(pointer().speed, 720, 1e-9);
  EXPECT_EQ(pointer().scale.get(), 0.75);
  advance(0.031);  // past the second's
  EXPECT_EQ(pointer().speed, 0);
  EXPECT_EQ(pointer().scale.get(), 1.0);
}

// Each move near a bar cancels the pending settle and starts its own, whose
// 0.08 s run from that move; a move away from the bars leaves it be.
TEST_F(BarPointerTest, AMoveNearABarRestartsTheSettleFromThatMove) {
  start({kBar});
  mac().movePointer({100, 30});
  moveAfter(0.01, {130, 30});  // 1200 points per second: 0.55
  ASSERT_TRUE(pointer().settle);
  const base::TaskHandle<void> first = *pointer().settle;
  moveAfter(0.05, {160, 30});  // 0.4 × 600 + 0.6 × 1200 = 960: 0.65
  EXPECT_TRUE(first.isCancelled());
  advance(0);
  EXPECT_TRUE(first.isFinished());  // its sleep ended early
  ASSERT_TRUE(pointer().settle);
  EXPECT_FALSE(pointer().settle->isCancelled());
  const base::TaskHandle<void> second = *pointer().settle;

  moveAfter(0.02, {800, 600});  // away: the settle goes on
  EXPECT_FALSE(second.isCancelled());
  advance(0.059);  // 0.079 s after the last move near the bar
  EXPECT_NEAR(pointer().speed, 960, 1e-9);
  EXPECT_EQ(pointer().scale.get(), 0.65);
  advance(0.002);  // 0.081 s after it
  EXPECT_EQ(pointer().speed, 0);
  EXPECT_EQ(pointer().scale.get(), 1.0);
  EXPECT_TRUE(second.isFinished());
}

// The pending settle holds the model: with every other reference gone, the
// rest still settles, and the model goes once the task has ended.
TEST_F(BarPointerTest, ThePendingSettleKeepsTheModelUntilItHasSettled) {
  start({kBar});
  mac().movePointer({100, 30});
  moveAfter(0.01, {130, 30});  // 0.55
  std::vector<double> scales;
  const auto seen = pointer().scale.observe([&](double v) { scales.push_back(v); });
  const std::weak_ptr<BarPointer> model = pointer_;
  pointer_.reset();
  advance(0.079);
  EXPECT_FALSE(model.expired());
  EXPECT_TRUE(scales.empty());
  advance(0.002);
  EXPECT_EQ(scales, std::vector<double>{1.0});
  EXPECT_TRUE(model.expired());
}

// The model's last reference goes away on another thread: the model, and the
// callbacks it holds, go on the main thread.
TEST_F(BarPointerTest, AModelLetGoOffTheMainThreadIsDestroyedOnIt) {
  struct Witness {
    std::optional<bool>& onMain;
    ~Witness() { onMain = base::Scheduler::current().isMainThread(); }
  };
  start({kBar});
  std::optional<bool> destroyedOnMain;
  pointer().onMoveNear = [witness = std::make_shared<Witness>(destroyedOnMain)](base::Point) {};
  const base::ThreadId queue = scheduler_.createThread("queue", base::ThreadKind::serialQueue);
  scheduler_.runAs(queue, [&] { pointer_.reset(); });
  EXPECT_FALSE(destroyedOnMain.has_value());
  advance(0);
  EXPECT_EQ(destroyedOnMain, std::optional<bool>(true));
  EXPECT_EQ(testing_support::offMainThreadReports(mac().logEntries(), "BarPointer.deinit"), 0);
}

// The making and each monitor's handler say in the log when they run off the
// main thread, and go on.
TEST_F(BarPointerTest, TheMakingAndTheHandlersReportRunningOffTheMainThread) {
  start({kBar});
  const auto send = [&](bool toProgram) {
    platform::Event e;
    e.type = platform::EventType::mouseMoved;
    e.locationInScreen = kRest;
    static_cast<sim::SimEvents&>(mac().events()).dispatch(e, toProgram);
  };
  const struct {
    const char* name;
    std::function<void()> run;
  } rows[] = {
      {"BarPointer.init", [] { BarPointer::make(); }},
      {"BarPointer.globalMonitor", [&] { send(false); }},
      {"BarPointer.localMonitor", [&] { send(true); }},
  };
  const base::ThreadId worker = scheduler_.createThread("worker", base::ThreadKind::worker);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto said = [&] {
      return testing_support::offMainThreadReports(mac().logEntries(), row.name);
    };
    const auto before = said();
    row.run();
    advance(0);
    EXPECT_EQ(said(), before);
    const std::int64_t moves = pointerMoveCount();
    scheduler_.runAs(worker, row.run);
    advance(0);
    EXPECT_EQ(said(), before + 1);
    EXPECT_EQ(pointerMoveCount() - moves, row.name == std::string("BarPointer.init") ? 0 : 1);
  }
}

TEST_F(BarPointerTest, LeavingKeepsTheLastNearPlaceAndObserversHearOnlyChanges) {
  start({kBar});
  std::vector<bool> nearSeen;
  int locations = 0;
  const auto s1 = pointer().isNear.observe([&](bool v) { nearSeen.push_back(v); });
  const auto s2 = pointer().location.observe([&](const base::Point&) { ++locations; });

  mac().movePointer({100, 30});
  moveAfter(0.5, {120, 30});
  moveAfter(0.5, {700, 500});
  moveAfter(0.5, {800, 600});
  EXPECT_FALSE(pointer().isNear.get());
  EXPECT_EQ(pointer().location.get(), (base::Point{120, 30}));
  EXPECT_EQ(pointer().lastMove->point, (base::Point{120, 30}));
  EXPECT_EQ(nearSeen, (std::vector<bool>{true, false}));
  EXPECT_EQ(locations, 2);
  EXPECT_EQ(nearMoves_.size(), 2u);

  // Back near after 4 s: the speed comes from the last near move.
  moveAfter(3.0, {420, 30});
  EXPECT_NEAR(pointer().speed, 0.4 * 300 / 4.0, 1e-6);
  EXPECT_EQ(nearSeen, (std::vector<bool>{true, false, true}));
}

struct EventCase {
  platform::EventType type;
  bool handled;
};

TEST_F(BarPointerTest, DragsCountLikeMovesAndLocalEventsPassOnUnchanged) {
  const EventCase cases[] = {
      {platform::EventType::mouseMoved, true},
      {platform::EventType::leftMouseDragged, true},
      {platform::EventType::rightMouseDragged, true},
      {platform::EventType::otherMouseDragged, true},
      {platform::EventType::leftMouseDown, false},
      {platform::EventType::scrollWheel, false},
  };
  const base::Point at = kRest;
  for (const EventCase& c : cases) {
    for (const bool toProgram : {false, true}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(c.type)) + (toProgram ? " local" : " global"));
      // The pointer already rests near the bar: only this event can tell.
      start({kBar});
      std::optional<platform::Event> passedOn;
      auto after =
          mac().events().addLocalMonitor(~platform::EventMask{0}, [&](const platform::Event& e) {
            passedOn = e;
            return std::optional(e);
          });
      const std::int64_t before = pointerMoveCount();
      platform::Event e;
      e.type = c.type;
      e.locationInScreen = at;
      e.deltaX = 7;
      static_cast<sim::SimEvents&>(mac().events()).dispatch(e, toProgram);

      EXPECT_EQ(pointerMoveCount() - before, c.handled ? 1 : 0);
      EXPECT_EQ(pointer().isNear.get(), c.handled);
      EXPECT_EQ(pointer().location.get(), (c.handled ? at : base::Point{0, 0}));
      EXPECT_EQ(nearMoves_.size(), c.handled ? 1u : 0u);
      if (toProgram) {
        ASSERT_TRUE(passedOn);
        EXPECT_EQ(passedOn->type, c.type);
        EXPECT_EQ(passedOn->deltaX, 7);
      }
    }
  }
}

TEST_F(BarPointerTest, EveryHandledMoveCountsNearABarOrNot) {
  start({});  // no bars yet: never near
  const std::int64_t before = pointerMoveCount();
  mac().movePointer({100, 30});
  mac().movePointer({700, 500});
  mac().movePointer({100, 10});
  EXPECT_EQ(pointerMoveCount() - before, 3);
  EXPECT_FALSE(pointer().isNear.get());
  EXPECT_TRUE(nearMoves_.empty());
}

// --- The glow in the bar ---

// What the glow draws now, from the presentation dump.
struct DrawnGlow {
  double opacity = -1;
  double scale = -1;
  base::Point centre;  // screen coordinates
};

class PointerGlowTest : public BarViewTest, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    boot(GetParam() ? desk(72, "26.0", R"(, "style": "island")")
                    : desk(72, "15.4", R"(, "style": "bar")"));
    barFrame_ = store().barFrames.at(0);
  }
  // The value of `key` in `text`, or the value it is presented at now.
  static double drawn(const std::string& text, const std::string& key) {
    std::smatch m;
    const std::regex model(" " + key + R"(=([-\d.]+))");
    std::string presented = " presented" + key + "=";
    presented[10] = static_cast<char>(std::toupper(presented[10]));
    const std::regex now(presented + R"(([-\d.]+))");
    if (std::regex_search(text, m, now)) return std::stod(m[1].str());
    if (!std::regex_search(text, m, model)) return NAN;
    return std::stod(m[1].str());
  }
  // The glow is a layer in the bar's space (origin top left), drawn at its
  // presentation values.
  DrawnGlow glow() {
    const std::string d = dump(true);
    const std::size_t at = d.find("layer=glow");
    EXPECT_NE(at, std::string::npos) << d;
    if (at == std::string::npos) return {};
    const std::string line = d.substr(at, d.find('\n', at) - at);
    std::smatch m;
    static const std::regex kPosition(R"( position=\(([-\d.]+), ([-\d.]+)\))");
    EXPECT_TRUE(std::regex_search(line, m, kPosition)) << line;
    EXPECT_EQ(line.find("presentedPosition"), std::string::npos)
        << "the position never animates: " << line;
    const double x = std::stod(m[1]), y = std::stod(m[2]);
    return {
        drawn(line, "opacity"), drawn(line, "scale"), {barFrame_.minX() + x, barFrame_.maxY() - y}};
  }
  static void expectAt(const DrawnGlow& g, base::Point p) {
    EXPECT_NEAR(g.centre.x, p.x, 0.01);
    EXPECT_NEAR(g.centre.y, p.y, 0.01);
  }

  base::Rect barFrame_;
};

TEST_P(PointerGlowTest, TheGlowComesUnderThePointerAndFadesWhereItLastStood) {
  const base::Point a{barFrame_.minX() + 600, barFrame_.minY() + 30};
  EXPECT_EQ(glow().opacity, 0);  // nothing near yet
  mac().movePointer(a);
  advance(0.1);
  DrawnGlow g = glow();
  EXPECT_GT(g.opacity, 0);
  EXPECT_LT(g.opacity, 1);
  expectAt(g, a);  // already there, not sliding in
  advance(0.2);
  g = glow();
  EXPECT_EQ(g.opacity, 1);
  EXPECT_EQ(g.scale, 1);

  mac().movePointer({700, 500});
  advance(0.1);
  g = glow();
  EXPECT_GT(g.opacity, 0);
  EXPECT_LT(g.opacity, 1);
  expectAt(g, a);
  advance(0.2);
  EXPECT_EQ(glow().opacity, 0);
  expectAt(glow(), a);
}

TEST_P(PointerGlowTest, TheGlowShrinksWhileThePointerRushesAndGrowsBackWhenItRests) {
  base::Point at{barFrame_.minX() + 600, barFrame_.minY() + 30};
  mac().movePointer(at);
  advance(0.5);
  // 3000 points per second, back and forth, for 0.6 s.
  for (int i = 0; i < 60; ++i) {
    at.x += i % 2 ? -30 : 30;
    mac().movePointer(at);
    advance(0.01);
    if (i == 5) {
      const DrawnGlow g = glow();
      EXPECT_LT(g.scale, 1);  // on its way down
      EXPECT_GT(g.scale, 0.45);
      expectAt(g, at);
    }
  }
  DrawnGlow g = glow();
  EXPECT_EQ(g.scale, 0.45);
  expectAt(g, at);

  advance(0.08);  // the pointer rests: the speed settles
  EXPECT_EQ(controller().barPointer().scale.get(), 1.0);
  advance(0.1);
  g = glow();
  EXPECT_GT(g.scale, 0.45);
  EXPECT_LT(g.scale, 1);
  advance(0.3);
  EXPECT_EQ(glow().scale, 1);
  EXPECT_EQ(glow().opacity, 1);
}

// The bar window keeps its picture: a move just above the bar redraws the
// band from where the glow was to where it is (rows of it, with no gap
// between), and the bar drawn so is the bar drawn whole, pixel for pixel.
TEST_P(PointerGlowTest, AMoveRedrawsTheGlowsBandsAndTheBarLooksAsDrawnWhole) {
  struct Move {
    const char* name;
    double x;  // from the bar's middle
  };
  const Move moves[] = {{"a little further", -94}, {"far along", 100}, {"back", -94}};
  ui::Window& panel = *bar().panel;
  const double y = barFrame_.maxY() + 20;
  mac().movePointer({barFrame_.midX() - 100, y});
  advance(0.5);
  ui::renderWindow(panel, 2);
  for (const Move& m : moves) {
    SCOPED_TRACE(m.name);
    mac().movePointer({barFrame_.midX() + m.x, y});
    advance(0);
    const ui::Bitmap drawn = ui::renderWindow(panel, 2);
    std::vector<base::Rect> damage = panel.backingStore().lastDamage();
    ASSERT_FALSE(damage.empty());
    std::sort(damage.begin(), damage.end(),
              [](const base::Rect& a, const base::Rect& b) { return a.minY() < b.minY(); });
    for (std::size_t i = 1; i < damage.size(); ++i)
      EXPECT_EQ(damage[i].minY(), damage[i - 1].maxY()) << "row " << i;
    EXPECT_LT(panel.backingStore().lastDamagedPixels(),
              0.3 * drawn.pixelWidth() * drawn.pixelHeight());
    ui::BackingStore fresh;
    const ui::Bitmap whole = fresh.draw(panel, 2);
    ASSERT_EQ(drawn.pixelWidth(), whole.pixelWidth());
    ASSERT_EQ(drawn.pixelHeight(), whole.pixelHeight());
    int differ = 0;
    for (int py = 0; py < drawn.pixelHeight(); ++py)
      for (int px = 0; px < drawn.pixelWidth(); ++px)
        differ += drawn.rawPixel(px, py) != whole.rawPixel(px, py);
    EXPECT_EQ(differ, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Looks, PointerGlowTest, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Island" : "Bar"; });

}  // namespace
}  // namespace strandle
