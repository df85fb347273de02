// The clipboard panel: its size for the number of entries, the ages and
// labels of the cards' footers, and the clear button that asks once (and
// forgets the question after 3 s), clicked in the panel on the simulated screen.

#include <gtest/gtest.h>

#include <regex>

#include "clipboard/clipboard_controller.h"
#include "clipboard/clipboard_view.h"
#include "clipboard/text_layout.h"
#include "clipboard_fixture.h"
#include "panelkit/floating_panel.h"
#include "ui/accessible_labels.h"
#include "ui/dump_subtree.h"

namespace strandle {
namespace {

// Checks the panel in two ways. Sizes, ages and labels are plain functions called on tables of
// cases, with no panel open. The rest drives a real controller through a fixture: open the panel,
// copy something, advance the simulated clock so the history takes the copy, then read the layout
// dump or the accessible labels and click. The order matters, since a copy made before the
// controller exists does not enter its history.
TEST(ClipboardViewTest, ThePanelsSizeFollowsTheRowsUpToThreeAndAPart) {
  struct Case {
    std::size_t entries;
    double content;
  };
  // Cards stand four to a row, so the height changes only at 5, 9 and 13 entries. Each full row
  // after the first adds 104 (96, 200, 304); a fourth row adds just 49.6, and 200 entries get no
  // more than 13 do.
  const Case cases[] = {{0, 80},  {1, 96},   {4, 96},     {5, 200},    {8, 200},
                        {9, 304}, {12, 304}, {13, 353.6}, {200, 353.6}};
  for (const auto& c : cases) {
    EXPECT_NEAR(ClipboardView::contentHeight(c.entries), c.content, 1e-9) << c.entries;
    const base::Size size = ClipboardView::panelSize(c.entries);
    EXPECT_EQ(size.width, 652) << c.entries;
    EXPECT_NEAR(size.height, 68 + c.content, 1e-9) << c.entries;
  }
  EXPECT_EQ(ClipboardView::panelSize(0).height, 148);
}

TEST(ClipboardViewTest, AgesInWholeMinutesHoursAndDays) {
  const base::Date now{800'000'000};
  struct Case {
    double secondsAgo;
    const char* label;
  };
  // Ages are cut down, not rounded: 59.9 s is still "now" and 3599 s is 59m. A date 30 s ahead of
  // the clock also reads "now" instead of a negative age.
  const Case cases[] = {{0, "now"},     {59, "now"},   {59.9, "now"},
                        {60, "1m"},     {3599, "59m"}, {3600, "1h"},
                        {86399, "23h"}, {86400, "1d"}, {200 * 86400, "200d"},
                        {-30, "now"}};
  for (const auto& c : cases)
    EXPECT_EQ(ageLabel(now.adding(base::Seconds(-c.secondsAgo)), now), c.label) << c.secondsAgo;
  // Stored dates out of any range: the oldest and the newest there can be.
  EXPECT_EQ(ageLabel(base::Date{-1e300}, now), "11574074d");
  // The day count just above is what an age of 1e12 s comes to (1e12 / 86400 = 11574074.07), so
  // even an absurd date gives a finite number.
  EXPECT_EQ(ageLabel(base::Date{1e300}, now), "now");
}

TEST(ClipboardViewTest, PixelSizesAndFileLabels) {
  EXPECT_EQ(pixelSizeLabel(1920, 1080), "1920\u00D71080");
  // The parse result is dereferenced unchecked, so each path given here has to form a valid URL.
  const auto url = [](const char* path) { return *FileURL::parse(std::string("file://") + path); };
  using Files = ClipboardEntry::Content::Files;
  // One file shows the last part of its path with %20 decoded to a space; other counts, zero
  // included, show a number.
  EXPECT_EQ(filesLabel(Files{{url("/Users/me/Documents/A%20long%20name.txt")}}), "A long name.txt");
  EXPECT_EQ(filesLabel(Files{{url("/a"), url("/b"), url("/c")}}), "3 files");
  EXPECT_EQ(filesLabel(Files{}), "0 files");
}

class ClipboardPanelTest : public ClipboardTest {
 protected:
  // Each call makes a fresh controller with an empty history and drops the one before, so
  // references from an earlier call no longer hold.
  ClipboardController& open() {
    controller_ = std::make_unique<ClipboardController>();
    controller_->toggle({600, 0, 60, 60});
    settle();
    return *controller_;
  }
  // Advances by zero, so it can run between timed steps without using up any of the 3 s the clear
  // question lasts. The layout pass then brings the frames up to date for the dump.
  void settle() {
    advanceBy(0s);
    controller_->panel()->hosting().layoutSubtreeIfNeeded();
  }
  std::string dump() {
    settle();
    return controller_->panel()->hosting().layoutDump();
  }
  // Clicks the centre of the first view whose dump line holds `needle`.
  bool click(const std::string& needle) {
    const std::string d = dump();
    const std::size_t at = d.find(needle);
    if (at == std::string::npos) return false;
    // On the first line rfind gives npos, and adding 1 wraps it to 0, the start of the dump.
    const std::size_t start = d.rfind('\n', at) + 1;
    const std::string line = d.substr(start, d.find('\n', at) - start);
    // The groups are x, y, width and height; [10, 8, 40, 20] has its centre at (30, 18).
    static const std::regex kFrame(R"(\[(-?[\d.]+), (-?[\d.]+), (-?[\d.]+), (-?[\d.]+)\])");
    std::smatch m;
    if (!std::regex_search(line, m, kFrame)) return false;
    const base::Rect panel = controller_->panel()->frame();
    const double x = std::stod(m[1]) + std::stod(m[3]) / 2;
    const double y = std::stod(m[2]) + std::stod(m[4]) / 2;
    // The dump's y runs down from the panel's top while the screen's runs up, so y is taken from
    // maxY. A centre at y 18 lies 18 below the top edge.
    return controller_->panel()->click({panel.minX() + x, panel.maxY() - y}, false);
  }

  // Null until open() has run; settle(), dump() and click() use it unchecked.
  std::unique_ptr<ClipboardController> controller_;
};

TEST_F(ClipboardPanelTest, EmptyItSaysSoAndOffersNoClear) {
  open();
  const std::string d = dump();
  EXPECT_NE(d.find("\"Nothing copied yet\""), std::string::npos) << d;
  // The closing quote keeps this from matching "Clear All?" or the button's longer accessible
  // label.
  EXPECT_EQ(d.find("\"Clear\""), std::string::npos) << d;
  EXPECT_EQ(controller_->panel()->frame().size, (base::Size{652, 148}));
}

// The clear button stands on the system's regular material in its capsule
// (before macOS 26; the glass from 26 on), as every tool panel's controls.
TEST_F(ClipboardPanelTest, TheButtonsStandOnTheRegularMaterial) {
  auto& c = open();
  copyText("one");
  advanceBy(0.5s);
  ASSERT_EQ(c.history().entries.get().size(), 1u);
  const std::string clear = ui::dumpSubtree(dump(), "label=\"Clear the clipboard history\"");
  EXPECT_NE(clear.find("Capsule regular"), std::string::npos) << clear;
}

TEST_F(ClipboardPanelTest, ClearAsksOnceAndForgetsTheQuestionAfterThreeSeconds) {
  copyText("one");  // on the pasteboard before the controller makes its history
  advanceBy(0.5s);
  auto& c = open();
  ASSERT_EQ(c.history().entries.get().size(), 0u) << "only what is copied from now on";
  copyText("two");
  advanceBy(0.5s);
  ASSERT_EQ(c.history().entries.get().size(), 1u);
  // One row of cards: 68 + 96.
  EXPECT_EQ(c.panel()->frame().size, (base::Size{652, 164}));

  ASSERT_TRUE(click("\"Clear\""));
  EXPECT_NE(dump().find("\"Clear All?\""), std::string::npos);
  EXPECT_EQ(c.history().entries.get().size(), 1u) << "the first click only asks";
  // 2.9 s and then 0.2 s put the two checks on either side of the 3 s limit; the dumps between
  // them add no time.
  advanceBy(2.9s);
  EXPECT_NE(dump().find("\"Clear All?\""), std::string::npos);
  advanceBy(0.2s);
  EXPECT_NE(dump().find("\"Clear\""), std::string::npos);
  EXPECT_EQ(dump().find("\"Clear All?\""), std::string::npos) << "3 s later it asks no more";

  // The question was forgotten, so clearing takes both clicks again.
  ASSERT_TRUE(click("\"Clear\""));
  ASSERT_TRUE(click("\"Clear All?\""));
  EXPECT_TRUE(c.history().entries.get().empty());
  // Without a closing quote the needle matches both wordings of the button, so neither may be
  // left.
  EXPECT_EQ(dump().find("\"Clear"), std::string::npos);
  EXPECT_TRUE(c.isOpen.get());
}

TEST_F(ClipboardPanelTest, ACardSetsItsTextAtTheRulesPitchAndCutsItAtItsLineLimit) {
  auto& c = open();
  const std::string text = "  one\ntwo\nthree\nfour\nfive\nsix\nseven  ";
  copyText(text);
  advanceBy(0.5s);
  ASSERT_EQ(c.history().entries.get().size(), 1u);
  // Layouts are kept by key, so asking with the entry's own key gives the very layout the card
  // uses.
  const TextLayout layout = TextLayout::fit(text, c.history().entries.get().front().key);
  EXPECT_EQ(layout.size, 11) << "seven lines fit no larger size";
  const std::string card = ui::dumpSubtree(dump(), "\"one\\n");
  // Nothing but "Text " before the frame shows that the match is the text view itself, not a view
  // around it.
  EXPECT_EQ(card.substr(0, card.find('[')), "Text ");
  EXPECT_NE(card.find(R"("one\ntwo\nthree\nfour\nfive\nsix\nseven" font=11)"
                      " color=#000000D9 lines=" +
                      std::to_string(layout.lineLimit) + " lineSpacing=2"),
            std::string::npos)
      << card;
  // As tall as its line limit at the paper's pitch: the lines after it are cut.
  const std::regex frame(R"(\[[-\d.]+, [-\d.]+, [\d.]+, ([\d.]+)\])");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(card, m, frame)) << card;
  // Each pitch includes the gap after its line, and the last line has none, so one gap comes off:
  // four lines take 4 × pitch − 2.
  EXPECT_NEAR(std::stod(m[1]), layout.lineLimit * layout.pitch - layout.gap, 0.5);
}

TEST_F(ClipboardPanelTest, AClickOnACardPastesItIntoTheFrontApp) {
  auto& c = open();
  mac_.activate(kEditor);
  copyText("first");
  advanceBy(0.5s);
  copyText("second");
  advanceBy(0.5s);
  ASSERT_TRUE(click("\"first\""));
  EXPECT_FALSE(c.isOpen.get());
  // The clicked card is the older one, so the pasteboard must change back from "second".
  EXPECT_EQ(board().string(platform::pbtype::kString), "first");
  EXPECT_EQ(mac_.postedKeys().size(), 2u);
}

TEST_F(ClipboardPanelTest, APictureCardShowsItsPixelSize) {
  auto& c = open();
  copyPicture(png(1920, 1080, ui::Color::blue()));
  advanceBy(0.5s);
  ASSERT_EQ(c.history().entries.get().size(), 1u);
  EXPECT_NE(dump().find("\"1920\u00D71080\""), std::string::npos) << dump();
}

// A card is one element that reads out what it shows: its text, its file's
// name or its count, its age and a picture's size.
TEST_F(ClipboardPanelTest, ACardIsOneButtonThatReadsOutWhatItShows) {
  struct Case {
    const char* kind;
    std::function<void()> copy;
    const char* label;
  };
  const Case cases[] = {
      {"text", [this] { copyText("Hello"); }, "Hello, now"},
      {"picture", [this] { copyPicture(png(1920, 1080, ui::Color::blue())); },
       "now, 1920\u00D71080"},
      {"one file", [this] { copyFiles({"report.txt"}); }, "report.txt, now"},
      {"files",
       [this] {
         copyFiles({"a.txt", "b.txt", "c.txt"});
       },
       "3 files, now"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.kind);
    auto& c = open();
    row.copy();
    advanceBy(0.5s);
    ASSERT_EQ(c.history().entries.get().size(), 1u);
    settle();
    // Comparing the whole list also proves that the card adds exactly one element. The age follows
    // a text or file name but comes before a picture's size.
    EXPECT_EQ(ui::accessibleLabels(*c.panel()),
              (std::vector<std::string>{"Clear the clipboard history", row.label}));
    c.history().clear();
    c.close();
  }
}

TEST_F(ClipboardPanelTest, ACardOfAVeryLongTextPastesAllOfItAndReadsOutTheStartItShows) {
  auto& c = open();
  mac_.activate(kEditor);
  std::string text = "\n ";
  while (text.size() < ClipboardHistory::kTextLimit) text += "words of a long copied text ";
  // The loop may overshoot by part of a phrase; the cut leaves the text exactly at the limit.
  text.resize(ClipboardHistory::kTextLimit);  // one byte a character
  copyText(text);
  advanceBy(0.5s);
  ASSERT_EQ(c.history().entries.get().size(), 1u);
  // Skips the leading line break and space, which the card trims but the paste must keep.
  const std::string shown = text.substr(2, TextLayout::kSampleLength);
  EXPECT_EQ(ui::accessibleLabels(*c.panel()),
            (std::vector<std::string>{"Clear the clipboard history", shown + ", now"}))
      << "the card reads out the start of the text it shows";
  ASSERT_TRUE(click("\"words of a long"));
  EXPECT_FALSE(c.isOpen.get());
  EXPECT_EQ(board().string(platform::pbtype::kString), text) << "the whole text goes back";
  EXPECT_EQ(mac_.postedKeys().size(), 2u);
}

// How many lines of `dump` hold `needle`.
std::size_t linesWith(const std::string& dump, const std::string& needle) {
  // Counts matches, so the needle should be one that a dump line holds once, such as the start of
  // a card's text.
  std::size_t count = 0;
  for (std::size_t at = dump.find(needle); at != std::string::npos; at = dump.find(needle, at + 1))
    ++count;
  return count;
}

TEST_F(ClipboardPanelTest, OnlyTheCardsInViewAreBuiltAndTheWheelBringsTheOthers) {
  auto& c = open();
  for (int i = 0; i < 40; ++i) {
    copyText("entry " + std::to_string(i));
    advanceBy(0.5s);
  }
  ASSERT_EQ(c.history().entries.get().size(), 40u);
  // Three rows and a part show; with the margin below them five rows of
  // four cards are built, newest first.
  std::string d = dump();
  // Five rows of four are entries 39 down to 20, out of ten rows in all.
  EXPECT_EQ(linesWith(d, "\"entry "), 20u) << d;
  EXPECT_NE(d.find("\"entry 39\""), std::string::npos);
  EXPECT_EQ(d.find("\"entry 0\""), std::string::npos);

  const base::Rect panel = c.panel()->frame();
  // A distance far beyond the content's height, so the list stops at its end, where the oldest
  // entry is.
  c.panel()->scrollWheel({panel.midX(), panel.minY() + 60}, 0, -1e6);
  d = dump();
  EXPECT_NE(d.find("\"entry 0\""), std::string::npos) << d;
  EXPECT_EQ(d.find("\"entry 39\""), std::string::npos);
  EXPECT_TRUE(click("\"entry 0\""));
  EXPECT_EQ(board().string(platform::pbtype::kString), "entry 0");
}

}  // namespace
}  // namespace strandle
