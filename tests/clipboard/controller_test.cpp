// The clipboard tool's controller: the panel opens above the tile and
// closes on a second toggle or a click outside (with the guard against the
// closing click reopening it), and a paste writes the entry back, closes the
// panel and posts Command-V to the front app's process, found by its
// executable when the app reports none, and to -1 when it cannot be found.

#include <gtest/gtest.h>

#include "clipboard/clipboard_controller.h"
#include "clipboard_fixture.h"
#include "panelkit/floating_panel.h"
#include "sim/services.h"

namespace strandle {
namespace {

class ClipboardControllerTest : public ClipboardTest {
 protected:
  ClipboardController& make() {
    controller_ = std::make_unique<ClipboardController>();
    return *controller_;
  }
  void click(bool toProgram, std::optional<int> window = std::nullopt) {
    platform::Event e;
    e.type = platform::EventType::leftMouseDown;
    e.windowNumber = window;
    static_cast<sim::SimEvents&>(mac_.events()).dispatch(e, toProgram);
  }
  // A text in the history, copied in the editor.
  ClipboardEntry copied(std::string_view text) {
    mac_.activate(kEditor);
    copyText(text);
    advanceBy(0.5s);
    return controller_->history().entries.get().front();
  }

  std::unique_ptr<ClipboardController> controller_;
};

TEST_F(ClipboardControllerTest, OpensAboveTheTileAndClosesOnASecondToggle) {
  auto& c = make();
  const base::Rect tile{600, 0, 60, 60};
  c.toggle(tile);
  ASSERT_TRUE(c.isOpen.get());
  ASSERT_TRUE(c.panel());
  EXPECT_TRUE(c.panel()->isVisible());
  EXPECT_EQ(c.panel()->frame().minY(), 68);
  EXPECT_NEAR(c.panel()->frame().midX(), tile.midX(), 0.5);
  c.toggle({10, 0, 60, 60});  // another anchor still closes
  EXPECT_FALSE(c.isOpen.get());
  EXPECT_FALSE(c.panel()->isVisible());
}

TEST_F(ClipboardControllerTest, AClickOutsideClosesAndOnlyTheProgramsOwnGuardsReopening) {
  auto& c = make();
  c.toggle({600, 0, 60, 60});
  click(true, c.panel()->windowNumber());
  EXPECT_TRUE(c.isOpen.get()) << "a click inside the panel";

  click(true);  // in one of the program's windows: the tile's own click
  EXPECT_FALSE(c.isOpen.get());
  advanceBy(0.29s);
  c.toggle({600, 0, 60, 60});
  EXPECT_FALSE(c.isOpen.get()) << "the closing click does not reopen it";
  advanceBy(0.02s);
  c.toggle({600, 0, 60, 60});
  EXPECT_TRUE(c.isOpen.get()) << "from 0.3 s on it opens";

  click(false);  // in another app: no guard
  EXPECT_FALSE(c.isOpen.get());
  c.toggle({600, 0, 60, 60});
  EXPECT_TRUE(c.isOpen.get());
}

TEST_F(ClipboardControllerTest, APastePostsCommandVToTheFrontAppAndClosesThePanel) {
  auto& c = make();
  copied("first");
  const ClipboardEntry entry = copied("second");
  copyText("elsewhere");
  c.toggle({600, 0, 60, 60});
  c.paste(entry);
  EXPECT_FALSE(c.isOpen.get());
  EXPECT_EQ(board().string(platform::pbtype::kString), "second");
  const auto& keys = mac_.postedKeys();
  ASSERT_EQ(keys.size(), 2u);
  const auto editor = platform::Platform::current().workspace().frontmostApplication();
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(keys[i].first, editor->processIdentifier());
    EXPECT_EQ(keys[i].second.virtualKey, 9);
    EXPECT_EQ(keys[i].second.keyDown, i == 0);
    EXPECT_EQ(keys[i].second.flags, platform::modifier::kCommand);
  }
}

TEST_F(ClipboardControllerTest, AnAppWithoutAPidGetsTheKeysAtItsProcessOrAtMinusOne) {
  auto& c = make();
  const ClipboardEntry entry = copied("text");
  const auto pastedTo = [&](const char* front) {
    mac_.activate(front);
    const std::size_t before = mac_.postedKeys().size();
    c.paste(entry);
    const auto& keys = mac_.postedKeys();
    EXPECT_EQ(keys.size(), before + 2);
    std::vector<std::int32_t> pids;
    for (std::size_t i = before; i < keys.size(); ++i) {
      EXPECT_EQ(keys[i].second.keyDown, i == before);
      EXPECT_EQ(keys[i].second.flags, platform::modifier::kCommand);
      pids.push_back(keys[i].first);
    }
    return pids;
  };
  // Quiet reports no pid: its process is found by its executable, which
  // builds the process table.
  const std::int32_t quiet = mac_.launch(kQuiet);
  EXPECT_EQ(pastedTo(kQuiet), (std::vector{quiet, quiet}));
  // Later starts within the 2 s the table is kept: its executable is not in
  // it, and the keys go to -1.
  mac_.launch(kLater);
  EXPECT_EQ(pastedTo(kLater), (std::vector{-1, -1}));
}

TEST_F(ClipboardControllerTest, NoKeysWithoutAFrontProcessOrWithoutContent) {
  auto& c = make();
  const ClipboardEntry entry = copied("text");

  // No front app at all.
  mac_.terminate(kEditor);
  mac_.terminate(kFinder);
  ASSERT_FALSE(platform::Platform::current().workspace().frontmostApplication());
  c.paste(entry);
  EXPECT_EQ(board().string(platform::pbtype::kString), "text") << "still written back";
  EXPECT_TRUE(mac_.postedKeys().empty());

  // Content gone: nothing written, nothing pasted.
  mac_.launch(kEditor);
  mac_.activate(kEditor);
  const ClipboardEntry gone{"6B1F4B8E-5C11-4C0B-8E55-0A1B2C3D4E5F", base::Date::now(), kEditor,
                            ClipboardEntry::Content::image("missing.png", 1, 1), "image:x"};
  c.paste(gone);
  EXPECT_TRUE(mac_.postedKeys().empty());
}

}  // namespace
}  // namespace strandle
