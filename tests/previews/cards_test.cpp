// The window cards on the virtual clock: the wave in which they rise, the
// fall when the pointer leaves, the catch when it comes back in time, a
// window closed while they are up, and a click that raises a window.

#include <algorithm>
#include <string>
#include <variant>

#include "model/dock_store.h"
#include "platform/window_server.h"
#include "previews/card_grid.h"
#include "previews/card_view.h"
#include "previews/screen_access_hint.h"
#include "previews_fixture.h"
#include "sim/services.h"

namespace strandle {
namespace {

// Safari with three windows and Mail with two on the first desktop, Notes
// with two on the second, Editor with eleven on the first.
std::string cardsDesk(bool screenRecording = true) {
  std::string editor;
  for (int i = 1; i <= 11; ++i)
    editor += std::string(i > 1 ? "," : "") + R"({"title": "E)" + std::to_string(i) +
              R"(", "frame": [40, 60, 500, 400], "space": 1})";
  return R"({
    "permissions": {"screenRecording": )" +
         std::string(screenRecording ? "true" : "false") + R"(},
    "displays": [{"id": 1, "frame": [0, 0, 1512, 982], "spaces": [{"id": 1}, {"id": 2}],
                  "current": 1}],
    "dock": {"persistent-apps": ["com.apple.finder", "com.apple.Safari"]},
    "apps": [
      {"bundle": "com.apple.Safari", "name": "Safari", "path": "/Applications/Safari.app",
       "icon": "#1E90FF", "windows": [
         {"title": "One", "frame": [100, 100, 800, 600], "space": 1},
         {"title": "Two", "frame": [140, 140, 800, 600], "space": 1},
         {"title": "Three", "frame": [180, 180, 800, 600], "space": 1}]},
      {"bundle": "com.apple.mail", "name": "Mail", "path": "/Applications/Mail.app",
       "icon": "#4A90D9", "windows": [
         {"title": "Inbox", "frame": [200, 200, 800, 500], "space": 1},
         {"title": "Draft", "frame": [260, 240, 600, 400], "space": 1}]},
      {"bundle": "com.apple.Notes", "name": "Notes", "path": "/System/Applications/Notes.app",
       "icon": "#F7C948", "windows": [
         {"title": "List", "frame": [300, 200, 600, 500], "space": 2},
         {"title": "Plans", "frame": [340, 240, 600, 500], "space": 2}]},
      {"bundle": "com.example.Editor", "name": "Editor", "path": "/Applications/Editor.app",
       "icon": "#8E44AD", "windows": [)" +
         editor + R"(]}
    ],
    "pointer": [700, 500]
  })";
}

class CardsTest : public PreviewsTest {
 protected:
  PreviewCards& cards() { return previews().cards(); }
  const CardView& view(std::size_t slot) { return *cards().slots.at(slot).view; }
  double opacity(std::size_t slot) { return view(slot).layer()->presentation().opacity; }
  double lift(std::size_t slot) {
    const auto v = view(slot).layer()->presentationValue("transform.translation.y");
    return v ? std::get<double>(*v) : 0;
  }
  double blur(std::size_t slot) {
    const auto v = view(slot).layer()->presentationValue("filters.blur.inputRadius");
    return v ? std::get<double>(*v) : 0;
  }
  // The slots raised now, by their order.
  std::vector<std::size_t> up() {
    std::vector<std::size_t> ids;
    for (std::size_t i = 0; i < cards().slots.size(); ++i)
      if (cards().slots[i].isUp) ids.push_back(i);
    std::sort(ids.begin(), ids.end(), [this](std::size_t a, std::size_t b) {
      return cards().slots[a].order < cards().slots[b].order;
    });
    return ids;
  }
  std::vector<std::string> titles(const std::vector<std::size_t>& ids) {
    std::vector<std::string> out;
    for (const std::size_t id : ids) {
      const auto& preview = cards().slots[id].content().preview();
      out.push_back(preview ? preview->window.title : "-");
    }
    return out;
  }
  // A card's frame on screen, where it is drawn now.
  base::Rect onScreen(std::size_t slot) {
    const ui::LayerState s = view(slot).layer()->presentation();
    const base::Rect panel = cards().panel().frame();
    return {panel.minX() + s.position.x, panel.minY() + s.position.y, s.bounds.width(),
            s.bounds.height()};
  }
  // The centre of a card's close button on screen: 18 points square in the
  // top right corner, inside the card's 10-point inset. The button is part
  // of the card's one accessibility element, so it is aimed at by place.
  base::Point closeButton(std::size_t slot) {
    const base::Rect card = onScreen(slot);
    return {card.maxX() - 10 - 9, card.maxY() - 10 - 9};
  }
  // The number of the window listed right behind window `number`, front to back.
  std::int64_t listedAfter(int number) {
    auto& server = platform::Platform::current().windowServer();
    const auto list = server.copyWindowInfo(platform::windowlist::kOptionOnScreenOnly, 0);
    if (!list) return 0;
    for (std::size_t i = 0; i + 1 < list->size(); ++i) {
      const auto* here = (*list)[i].find(platform::windowkey::kNumber);
      if (!here || here->integer() != number) continue;
      const auto* next = (*list)[i + 1].find(platform::windowkey::kNumber);
      return next ? next->integer().value_or(0) : 0;
    }
    return 0;
  }
  // The title of an app's frontmost window on screen.
  std::string frontWindow(const std::string& bundle) {
    auto& server = platform::Platform::current().windowServer();
    const auto list = server.copyWindowInfo(platform::windowlist::kOptionOnScreenOnly, 0);
    const std::int64_t owner = mac().app(bundle)->pid;
    if (!list) return "";
    for (const auto& entry : *list) {
      const auto* layer = entry.find(platform::windowkey::kLayer);
      const auto* pid = entry.find(platform::windowkey::kOwnerPID);
      if (!layer || layer->integer() != 0 || !pid || pid->integer() != owner) continue;
      const auto* name = entry.find(platform::windowkey::kName);
      return name ? name->string().value_or("") : "";
    }
    return "";
  }
};

TEST_F(CardsTest, HoveringDealsOneCardPerWindowInAWaveAboveTheTile) {
  boot(cardsDesk());
  const base::Rect safari = tile("1:1:com.apple.Safari");
  mac().movePointer(safari.mid());
  const std::vector<std::size_t> ids = up();
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(titles(ids), (std::vector<std::string>{"Three", "Two", "One"}));
  EXPECT_EQ(cards().slots.size(), 10u);  // dealt from the pool
  EXPECT_TRUE(cards().panel().isVisible());
  EXPECT_FALSE(cards().panel().ignoresMouseEvents());
  EXPECT_FALSE(bubble().isVisible());
  // The grid stands 8 pt over the tile, centred on it; the panel spans the screen.
  const base::Rect grid = *cards().currentFrame;
  EXPECT_EQ(grid, gridFrame(3, safari, cards().frame));
  EXPECT_EQ(grid.minY(), safari.maxY() + 8);
  EXPECT_EQ(grid.minX(), 8);  // centred on the tile, but kept 8 pt from the screen's edge
  EXPECT_EQ(cards().frame.width(), 1512);
  EXPECT_EQ(cards().frame.minY(), bar().panel->frame().minY());
  // The cards panel lies just below the bar, at its level, so the bar covers them.
  EXPECT_EQ(cards().panel().level(), bar().panel->level());
  EXPECT_EQ(listedAfter(bar().panel->windowNumber()), cards().panel().windowNumber());

  // Card k shows nothing until k × 0.045 s, then fades in and springs up 10 pt.
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(onScreen(ids[k]).origin, cardOrigin(k, 3, grid)) << k;
    EXPECT_EQ(opacity(ids[k]), 0) << k;
    EXPECT_EQ(lift(ids[k]), CardView::kStartOffset) << k;
  }
  advance(0.04);
  EXPECT_GT(opacity(ids[0]), 0.2);
  EXPECT_GT(lift(ids[0]), -10);
  EXPECT_EQ(opacity(ids[1]), 0);
  EXPECT_EQ(lift(ids[1]), -10);
  advance(0.01);  // 0.05 s
  EXPECT_GT(opacity(ids[1]), 0);
  EXPECT_EQ(opacity(ids[2]), 0);
  advance(0.04);  // 0.09 s
  EXPECT_EQ(opacity(ids[2]), 0);
  advance(0.01);
  EXPECT_GT(opacity(ids[2]), 0);
  advance(0.25);  // the last fade (0.09 + 0.22 s) is over
  for (const std::size_t id : ids) {
    EXPECT_EQ(opacity(id), 1);
    EXPECT_TRUE(view(id).layer()->filters().empty());  // a rise never blurs
  }
  advance(0.5);
  for (const std::size_t id : ids) EXPECT_EQ(lift(id), 0);
}

TEST_F(CardsTest, LeavingLetsTheCardsFallOneAfterAnotherAndTidiesASecondLater) {
  boot(cardsDesk());
  const base::Rect safari = tile("1:1:com.apple.Safari");
  mac().movePointer(safari.mid());
  advance(1.0);
  const std::vector<std::size_t> ids = up();
  ASSERT_EQ(ids.size(), 3u);

  mac().movePointer({safari.midX(), 700});  // off the bars: the fold is at once
  EXPECT_TRUE(up().empty());
  EXPECT_TRUE(cards().panel().isVisible());
  EXPECT_FALSE(cards().currentFrame);
  EXPECT_FALSE(cards().currentKey);
  // A falling card takes no clicks, and the panel lets them through to the
  // windows behind it.
  const base::Rect first = onScreen(ids[0]);
  EXPECT_FALSE(cards().panel().click(first.mid()));
  EXPECT_TRUE(cards().panel().ignoresMouseEvents());
  EXPECT_EQ(cards().slots[ids[0]].key, "com.apple.Safari 1:1");  // kept for a catch
  EXPECT_FALSE(cards().slots[ids[0]].content().key());

  advance(0.019);
  EXPECT_LT(lift(ids[0]), -5);
  EXPECT_EQ(lift(ids[1]), 0);  // card 1 waits 0.02 s
  EXPECT_EQ(opacity(ids[1]), 1);
  advance(0.002);
  EXPECT_LT(lift(ids[1]), 0);
  EXPECT_EQ(lift(ids[2]), 0);  // card 2 waits 0.04 s
  advance(0.02);
  EXPECT_LT(lift(ids[2]), 0);
  EXPECT_GT(blur(ids[2]), 0);
  advance(0.6);  // every drop has played out: 80 pt down, blurred to 8, gone
  for (const std::size_t id : ids) {
    EXPECT_NEAR(lift(id), CardView::kDropOffset, 1);
    EXPECT_EQ(opacity(id), 0);
    EXPECT_FALSE(view(id).isHidden());  // transparent until the tidy
  }
  EXPECT_TRUE(cards().panel().isVisible());
  advance(0.35);  // 0.991 s after the fold
  EXPECT_TRUE(cards().panel().isVisible());
  advance(0.02);
  EXPECT_FALSE(cards().panel().isVisible());
  for (const auto& slot : cards().slots) {
    EXPECT_TRUE(slot.view->isHidden());
    EXPECT_FALSE(slot.key);
    EXPECT_FALSE(slot.content().preview());  // the pictures are let go
  }
  // The anchor of each group shown is kept, also past the tidy.
  EXPECT_EQ(cards().anchors.at("com.apple.Safari 1:1"), safari);
}

TEST_F(CardsTest, ComingBackInTimeCatchesTheFallingCardsLateDealsFreshOnes) {
  boot(cardsDesk());
  const base::Rect safari = tile("1:1:com.apple.Safari");
  mac().movePointer(safari.mid());
  advance(1.0);
  const std::vector<std::size_t> first = up();

  mac().movePointer({safari.midX(), 700});
  advance(0.01);  // card 0 is still less than 10 pt down
  const double fallen = lift(first[0]);
  ASSERT_LT(fallen, 0);
  ASSERT_GT(fallen, -10);
  mac().movePointer(safari.mid());
  EXPECT_EQ(up(), first);  // the same cards, no new ones
  EXPECT_EQ(cards().slots.size(), 10u);
  EXPECT_NEAR(lift(first[0]), fallen, 0.01);  // rising from where it is, no jump
  advance(0.6);
  for (const std::size_t id : first) {
    EXPECT_EQ(lift(id), 0);
    EXPECT_EQ(opacity(id), 1);
    EXPECT_TRUE(view(id).layer()->filters().empty());  // the caught card's blur is gone
  }
  advance(1.0);
  EXPECT_TRUE(cards().panel().isVisible());  // the catch cancelled the tidy

  // Too late: card 0 fell more than 10 pt; fresh cards come, the old ones keep falling.
  mac().movePointer({safari.midX(), 700});
  advance(0.05);
  mac().movePointer(safari.mid());
  const std::vector<std::size_t> second = up();
  ASSERT_EQ(second.size(), 3u);
  for (const std::size_t id : second)
    EXPECT_EQ(std::count(first.begin(), first.end(), id), 0) << id;
  for (const std::size_t id : first) EXPECT_FALSE(cards().slots[id].key);
  EXPECT_LT(lift(first[2]), -1);
  EXPECT_EQ(titles(second), (std::vector<std::string>{"Three", "Two", "One"}));
}

TEST_F(CardsTest, BackOnTheTileBeforeTheFoldTheSameCardsRiseAgainWithoutAJump) {
  boot(cardsDesk());
  const base::Rect safari = tile("1:1:com.apple.Safari");
  mac().movePointer(safari.mid());
  advance(1.0);
  const std::vector<std::size_t> first = up();
  ASSERT_EQ(first.size(), 3u);
  std::vector<std::int64_t> flights;
  for (const std::size_t id : first) flights.push_back(view(id).flight);
  const double layer = view(first[0]).layer()->zPosition();

  mac().movePointer(emptyBar());  // off the tile, on the bar: the fold waits
  advance(0.1);
  int told = 0, redrawn = 0;
  const base::Subscription watch = previews().model().observe([&] { ++told; });
  const base::Subscription card = cards().slots[first[0]].content().observe([&] { ++redrawn; });
  mac().movePointer(safari.mid());
  // The same cards are raised again: one more animation each, in front of
  // every earlier show, and a capture is under way.
  EXPECT_EQ(up(), first);
  EXPECT_EQ(cards().slots.size(), 10u);
  for (std::size_t i = 0; i < first.size(); ++i)
    EXPECT_EQ(view(first[i]).flight, flights[i] + 1) << i;
  EXPECT_EQ(view(first[0]).layer()->zPosition(), layer + 1);
  EXPECT_GE(told, 2);     // the item and the windows are told again
  EXPECT_GE(redrawn, 1);  // and so is each card of its window
  EXPECT_TRUE(previews().capturing);
  // They rise from where they are, which is their place: nothing moves.
  for (int frame = 0; frame < 30; ++frame) {
    advance(0.01);
    for (const std::size_t id : first) {
      EXPECT_EQ(opacity(id), 1) << frame;
      EXPECT_EQ(lift(id), 0) << frame;
    }
  }
}

TEST_F(CardsTest, MovingToAnotherAppDropsTheFirstAndDealsTheSecondInFront) {
  boot(cardsDesk());
  const base::Rect safari = tile("1:1:com.apple.Safari");
  const base::Rect mail = tile("1:1:com.apple.mail");
  mac().movePointer(safari.mid());
  advance(1.0);
  const std::vector<std::size_t> before = up();
  mac().movePointer(mail.mid());
  const std::vector<std::size_t> after = up();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(titles(after), (std::vector<std::string>{"Draft", "Inbox"}));
  for (const std::size_t id : before) {
    EXPECT_FALSE(cards().slots[id].isUp);
    EXPECT_GT(view(after[0]).layer()->zPosition(), view(id).layer()->zPosition());
  }
  EXPECT_EQ(cards().currentKey, "com.apple.mail 1:1");
  advance(0.001);
  EXPECT_LT(lift(before[0]), 0);  // Safari's first card falls at once
  advance(1.0);                   // Mail's pictures arrive
  // The anchor of each group stays, also once every card has gone.
  EXPECT_EQ(cards().anchors.size(), 2u);
  mac().movePointer({mail.midX(), 700});
  advance(1.1);
  EXPECT_FALSE(cards().panel().isVisible());
  EXPECT_EQ(cards().anchors.size(), 2u);
}

TEST_F(CardsTest, AFoldDropsTheGroupsInTurnAndAShowCancelsALaterTurn) {
  boot(cardsDesk());
  const base::Rect safari = tile("1:1:com.apple.Safari");
  const base::Rect mail = tile("1:1:com.apple.mail");
  PreviewCards& c = cards();
  // Two groups up at once, Safari's raised first.
  const auto windows = [&](const char* title) {
    std::vector<WindowPreview> list(1);
    list[0].window.id =
        mac()
            .findWindow(title[0] == 'O' ? "com.apple.Safari" : "com.apple.mail", title)
            .value_or(0);
    list[0].window.title = title;
    return list;
  };
  c.show(windows("One"), "a", safari, bar().panel->frame(), std::nullopt);
  const std::size_t a = up().at(0);
  c.show(windows("Inbox"), "b", mail, bar().panel->frame(), std::nullopt);
  c.slots[a].isUp = true;  // as if the pointer had come back to it
  c.slots[a].view->animate(true, false, 0);
  c.foldAll();
  EXPECT_FALSE(c.slots[a].isUp);  // the group raised earliest goes at once
  ASSERT_EQ(c.drops.count("b"), 1u);
  advance(0.069);
  EXPECT_EQ(up().size(), 1u);
  advance(0.002);
  EXPECT_TRUE(up().empty());
  EXPECT_TRUE(c.drops.empty());

  // A show of a group before its turn cancels that group's delayed drop.
  c.show(windows("One"), "a", safari, bar().panel->frame(), std::nullopt);
  c.show(windows("Inbox"), "b", mail, bar().panel->frame(), std::nullopt);
  for (auto& slot : c.slots)
    if (slot.key == "a") slot.isUp = true;
  c.foldAll();
  ASSERT_EQ(c.drops.count("b"), 1u);
  c.show(windows("Inbox"), "b", mail, bar().panel->frame(), std::nullopt);
  EXPECT_TRUE(c.drops.empty());
  advance(0.2);
  EXPECT_EQ(up().size(), 1u);
  EXPECT_EQ(c.currentKey, "b");
}

TEST_F(CardsTest, ClosingAWindowTakesItsCardAwayAndTheOthersSlideTogether) {
  boot(cardsDesk());
  const base::Rect safari = tile("1:1:com.apple.Safari");
  mac().movePointer(safari.mid());
  advance(1.0);
  const std::vector<std::size_t> ids = up();
  ASSERT_EQ(ids.size(), 3u);
  const std::uint32_t two = *mac().findWindow("com.apple.Safari", "Two");

  // Over the middle card its close button shows; the cards stay up.
  mac().movePointer(onScreen(ids[1]).mid());
  advance(0.1);
  EXPECT_EQ(up().size(), 3u);
  // The card reads as one button: its title and its close button.
  const auto card = cards().panel().findAccessible("Two, Close Window");
  ASSERT_TRUE(card);
  EXPECT_TRUE(card->traits.isButton);
  EXPECT_EQ(card->screenFrame.size, onScreen(ids[1]).size);
  ASSERT_TRUE(cards().panel().click(closeButton(ids[1])));
  advance(0.01);

  EXPECT_FALSE(mac().windows().contains(two));          // the app closed it
  EXPECT_EQ(frontWindow("com.apple.Safari"), "Three");  // and nothing was raised
  EXPECT_TRUE(view(ids[1]).isHidden());                 // the card vanished at once
  EXPECT_EQ(up(), (std::vector<std::size_t>{ids[0], ids[2]}));
  EXPECT_EQ(cards().slots[ids[2]].order, 1);
  const base::Rect grid = gridFrame(2, safari, cards().frame);
  EXPECT_EQ(cards().currentFrame, grid);
  // The last card slides over 0.25 s into the grid of two.
  const base::Rect start = onScreen(ids[2]);
  advance(0.1);
  EXPECT_LT(onScreen(ids[2]).minX(), start.minX());
  EXPECT_GT(onScreen(ids[2]).minX(), cardOrigin(1, 2, grid).x);
  advance(0.2);
  EXPECT_EQ(onScreen(ids[0]).origin, cardOrigin(0, 2, grid));
  EXPECT_EQ(onScreen(ids[2]).origin, cardOrigin(1, 2, grid));
  EXPECT_EQ(previews().model().windows().size(), 2u);
}

TEST_F(CardsTest, ClosingTheRightmostCardFoldsThePreviewWhenThePointerIsOffTheNewGrid) {
  boot(cardsDesk());
  mac().movePointer(tile("1:1:com.apple.Safari").mid());
  advance(1.0);
  const std::vector<std::size_t> ids = up();
  ASSERT_EQ(ids.size(), 3u);
  const base::Rect last = onScreen(ids[2]);
  mac().movePointer(last.mid());
  advance(0.1);
  ASSERT_TRUE(cards().panel().findAccessible(titles({ids[2]})[0] + ", Close Window"));
  ASSERT_TRUE(cards().panel().click(closeButton(ids[2])));
  advance(0.01);
  // The grid of two shrinks away from the pointer, which stays where the card was.
  ASSERT_EQ(up().size(), 2u);
  const base::Point where{last.maxX() - 4, last.midY()};
  ASSERT_FALSE(cards().currentFrame->contains(where));
  // The next move finds the pointer off the preview and off the bars: the cards fold at once.
  mac().movePointer(where);
  EXPECT_TRUE(up().empty());
  EXPECT_FALSE(cards().currentFrame);
}

TEST_F(CardsTest, ThePointerMayCrossFromTheTileToTheHintAndOpenSettings) {
  boot(cardsDesk(false));
  mac().movePointer(tile("1:1:com.apple.Safari").mid());
  advance(1.0);
  ASSERT_EQ(up().size(), 3u);
  const base::Rect panel = cards().panel().frame();
  const base::Rect hint = cards().hint().frame().offsetBy(panel.minX(), panel.minY());
  // Over the grid, then in the gap above it, then on the hint: the cards stay up.
  const base::Rect grid = *cards().currentFrame;
  for (const base::Point p : {grid.mid(), base::Point{hint.midX(), grid.maxY() + 4}, hint.mid()}) {
    mac().movePointer(p);
    advance(0.5);
    EXPECT_EQ(up().size(), 3u) << p.x << "," << p.y;
  }
  const auto open = cards().panel().findAccessible("Open Settings");
  ASSERT_TRUE(open);
  ASSERT_TRUE(cards().panel().click(open->center()));
  EXPECT_EQ(static_cast<sim::SimWorkspace&>(mac().workspace()).opened,
            std::vector<std::string>{ScreenAccessHint::kSettingsAddress});
}

TEST_F(CardsTest, ClosingTheLastWindowDismissesTheCards) {
  boot(cardsDesk());
  const base::Rect mail = tile("1:1:com.apple.mail");
  mac().movePointer(mail.mid());
  advance(1.0);
  const std::vector<std::size_t> ids = up();
  ASSERT_EQ(ids.size(), 2u);
  previews().closeWindow(cards().slots[ids[0]].content().preview()->window);
  EXPECT_EQ(up().size(), 1u);
  EXPECT_TRUE(cards().panel().isVisible());
  previews().closeWindow(cards().slots[ids[1]].content().preview()->window);
  EXPECT_TRUE(up().empty());
  EXPECT_FALSE(cards().currentFrame);
  EXPECT_FALSE(cards().panel().isVisible());  // the last close dismissed everything
}

TEST_F(CardsTest, AClickOnACardRaisesItsWindow) {
  boot(cardsDesk());
  const base::Rect safari = tile("1:1:com.apple.Safari");
  mac().movePointer(safari.mid());
  advance(1.0);
  const std::vector<std::size_t> ids = up();
  EXPECT_EQ(frontWindow("com.apple.Safari"), "Three");
  const base::Rect one = onScreen(ids[2]);
  ASSERT_EQ(titles({ids[2]}), std::vector<std::string>{"One"});
  mac().movePointer(one.mid());
  advance(0.05);
  ASSERT_TRUE(cards().panel().click({one.midX(), one.minY() + 40}));  // on the picture
  advance(0.1);
  EXPECT_EQ(frontWindow("com.apple.Safari"), "One");
  EXPECT_EQ(mac().frontmostBundle(), "com.apple.Safari");
  // The previews went at once.
  EXPECT_TRUE(up().empty());
  EXPECT_FALSE(cards().panel().isVisible());
}

TEST_F(CardsTest, AClickOnACardOfAnotherSpaceGoesToThatSpace) {
  boot(cardsDesk());
  const base::Rect notes = tile("1:2:com.apple.Notes");
  mac().movePointer(notes.mid());
  advance(1.0);
  const std::vector<std::size_t> ids = up();
  ASSERT_EQ(titles(ids), (std::vector<std::string>{"Plans", "List"}));
  EXPECT_TRUE(cards().slots[ids[1]].content().preview()->window.isOnOtherSpace);
  const base::Rect list = onScreen(ids[1]);
  mac().movePointer(list.mid());
  advance(0.05);
  EXPECT_TRUE(cards().panel().findAccessible("List"));  // no close button: on another Space
  ASSERT_TRUE(cards().panel().click(list.mid()));
  advance(1.0);
  EXPECT_EQ(mac().displays().front().current, 2u);
  EXPECT_EQ(mac().frontmostBundle(), "com.apple.Notes");
  EXPECT_EQ(frontWindow("com.apple.Notes"), "List");
}

TEST_F(CardsTest, ElevenWindowsGrowThePoolWhichKeepsItsCards) {
  boot(cardsDesk());
  const base::Rect editor = tile("1:1:com.example.Editor");
  mac().movePointer(editor.mid());
  EXPECT_EQ(up().size(), 11u);
  EXPECT_EQ(cards().slots.size(), 11u);
  // Two balanced rows of six and five on this screen (six columns fit).
  const base::Rect grid = *cards().currentFrame;
  EXPECT_EQ(grid.height(), 2 * CardGrid::kCardHeight + CardGrid::kGap);
  EXPECT_EQ(grid.width(), 6 * CardGrid::kCardWidth + 5 * CardGrid::kGap);
  mac().movePointer({editor.midX(), 700});
  advance(2.0);
  EXPECT_EQ(cards().slots.size(), 11u);
}

TEST_F(CardsTest, ATileOnAnotherScreenHidesTheOldScreensCardsAtOnce) {
  boot(R"({
    "displays": [{"id": 1, "frame": [0, 0, 1512, 982], "spaces": [{"id": 1}], "current": 1},
                 {"id": 2, "frame": [1512, 0, 1920, 1080], "scale": 1, "spaces": [{"id": 3}],
                  "current": 3}],
    "apps": [
      {"bundle": "com.apple.Safari", "name": "Safari", "path": "/Applications/Safari.app",
       "windows": [{"title": "One", "frame": [100, 100, 800, 600], "space": 1},
                   {"title": "Two", "frame": [140, 140, 800, 600], "space": 1}]},
      {"bundle": "com.apple.Notes", "name": "Notes", "path": "/System/Applications/Notes.app",
       "windows": [{"title": "List", "frame": [1700, 200, 600, 500], "space": 3},
                   {"title": "Plans", "frame": [1740, 240, 600, 500], "space": 3}]}
    ],
    "pointer": [700, 500]
  })");
  // Every bar shows every group; Safari's tile on the first screen's bar.
  mac().movePointer(centre("Safari"));
  advance(1.0);
  const std::vector<std::size_t> first = up();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(cards().frame.minX(), 0);

  mac().movePointer(tile("2:3:com.apple.Notes").mid());
  EXPECT_EQ(cards().frame.minX(), 1512);
  EXPECT_EQ(cards().frame.width(), 1920);
  // Safari's cards went at once, without a fall on the old screen: their
  // slots were freed and took Notes's cards, which rise fresh.
  for (const auto& slot : cards().slots) EXPECT_NE(slot.key, "com.apple.Safari 1:1");
  EXPECT_EQ(up(), first);
  EXPECT_EQ(titles(up()), (std::vector<std::string>{"Plans", "List"}));
  for (const std::size_t id : first) {
    EXPECT_EQ(lift(id), CardView::kStartOffset);
    EXPECT_EQ(opacity(id), 0);
  }
  EXPECT_EQ(cards().panel().level(), controller().bars().bars.at(1).panel->level());
}

TEST_F(CardsTest, ACardWithoutAPictureShowsItsPlaceholderAndTheHintAsksForThePermission) {
  boot(cardsDesk(false));
  const base::Rect safari = tile("1:1:com.apple.Safari");
  mac().movePointer(safari.mid());
  advance(1.0);
  const std::vector<std::size_t> ids = up();
  ASSERT_EQ(ids.size(), 3u);
  for (const std::size_t id : ids) EXPECT_FALSE(cards().slots[id].content().preview()->image);
  const std::string face = view(ids[0]).hosting()->layoutDump();
  EXPECT_NE(face.find("width=40 height=40"), std::string::npos) << face;  // the icon, large
  // The hint stands centred 8 pt above the grid, in front of every card.
  const ui::FirstClickHostingView& hint = cards().hint();
  ASSERT_FALSE(hint.isHidden());
  const base::Rect grid = *cards().currentFrame;
  const base::Rect panel = cards().panel().frame();
  EXPECT_NEAR(panel.minX() + hint.frame().midX(), grid.midX(), 0.01);
  EXPECT_EQ(panel.minY() + hint.frame().minY(), grid.maxY() + 8);
  EXPECT_GT(hint.layer()->zPosition(), view(ids[0]).layer()->zPosition());
}

TEST_F(CardsTest, WithThePermissionThePicturesArriveAndNoHintShows) {
  boot(cardsDesk());
  mac().movePointer(tile("1:1:com.apple.Safari").mid());
  advance(1.0);
  EXPECT_TRUE(cards().hint().isHidden());
  for (const std::size_t id : up()) EXPECT_TRUE(cards().slots[id].content().preview()->image);
}

}  // namespace
}  // namespace strandle

namespace strandle {
namespace {

// One card on its own, on a bare Mac with a virtual clock.
class CardViewTest : public testing::Test {
 protected:
  void SetUp() override { install("{}"); }
  void TearDown() override {
    card_.reset();
    installed_.reset();
    mac_.reset();
  }
  void install(const std::string& desk) {
    card_.reset();
    installed_.reset();
    mac_ = std::make_unique<sim::SimulatedMac>(sim::Scenario::parse(desk));
    installed_.emplace(*mac_);
    card_ = std::make_unique<CardView>(nullptr);
  }
  double at(const char* keyPath) {
    const auto v = card().layer()->presentationValue(keyPath);
    return v ? std::get<double>(*v) : 0;
  }
  void advance(double seconds) { scheduler_.advanceBy(base::Seconds(seconds)); }
  CardView& card() { return *card_; }

  base::Scheduler scheduler_{base::Scheduler::Mode::virtualTime};
  std::unique_ptr<sim::SimulatedMac> mac_;
  std::optional<platform::ScopedPlatform> installed_;
  std::unique_ptr<CardView> card_;
};

TEST_F(CardViewTest, OnlyARaisedCardTakesThePointer) {
  card().prepare({100, 50});
  EXPECT_FALSE(card().isHidden());
  EXPECT_EQ(card().hitTest({150, 100}), nullptr);
  card().animate(true, true, 0);
  EXPECT_NE(card().hitTest({150, 100}), nullptr);
  advance(0.5);
  card().animate(false, false, 0);
  EXPECT_EQ(card().hitTest({150, 100}), nullptr);  // also while it still fades out
  EXPECT_GT(card().layer()->presentation().opacity, 0.9);
}

TEST_F(CardViewTest, ACardCaughtInItsFallRisesFromWhereItIsAndLosesItsBlur) {
  card().prepare({0, 0});
  card().animate(true, true, 0);
  advance(0.6);
  card().animate(false, false, 0);
  advance(0.2);
  const double y = at("transform.translation.y"), blur = at("filters.blur.inputRadius");
  const double opacity = card().layer()->presentation().opacity;
  ASSERT_LT(y, -20);
  ASSERT_GT(blur, 1);
  card().animate(true, false, 0);
  EXPECT_NEAR(at("transform.translation.y"), y, 1e-6);  // no jump
  EXPECT_NEAR(at("filters.blur.inputRadius"), blur, 1e-6);
  EXPECT_NEAR(card().layer()->presentation().opacity, opacity, 1e-6);
  advance(0.21);
  EXPECT_FALSE(card().layer()->filters().empty());  // still clearing
  advance(0.02);
  EXPECT_TRUE(card().layer()->filters().empty());  // the clean-up of the last animation
  advance(0.5);
  EXPECT_EQ(at("transform.translation.y"), 0);
  EXPECT_EQ(card().layer()->presentation().opacity, 1);
}

TEST_F(CardViewTest, AnOlderAnimationsEndLeavesTheBlurOfANewerOneAlone) {
  card().prepare({0, 0});
  card().animate(true, true, 0);
  advance(0.6);
  card().animate(false, false, 0);
  advance(0.1);
  card().animate(true, false, 0);  // its clearing would end 0.22 s from now
  advance(0.1);
  card().animate(false, false, 0);  // dropped again before that
  advance(0.2);
  ASSERT_FALSE(card().layer()->filters().empty());
  EXPECT_EQ(card().layer()->filters().front().inputRadius, CardView::kDropBlur);
  advance(0.5);
  EXPECT_NEAR(at("filters.blur.inputRadius"), CardView::kDropBlur, 1e-6);
  EXPECT_EQ(card().layer()->presentation().opacity, 0);
}

TEST_F(CardViewTest, WithoutTheFilterClassACardFadesAndSpringsWithoutBlur) {
  install(R"({"dock": {"missing": ["CAFilter"]}})");
  card().prepare({0, 0});
  card().animate(true, true, 0);
  advance(0.6);
  card().animate(false, false, 0);
  EXPECT_TRUE(card().layer()->filters().empty());
  EXPECT_FALSE(card().layer()->animation("focus"));
  advance(0.2);
  EXPECT_LT(at("transform.translation.y"), -20);
  EXPECT_LT(card().layer()->presentation().opacity, 0.9);
  card().animate(true, false, 0);  // caught: springs back without a blur to clear
  EXPECT_TRUE(card().layer()->filters().empty());
  advance(0.8);
  EXPECT_EQ(at("transform.translation.y"), 0);
  EXPECT_EQ(card().layer()->presentation().opacity, 1);
}

}  // namespace
}  // namespace strandle
