// Space operations on the simulated Mac: the bars' own Space, moving windows
// between Spaces, the Mission Control shortcut and bringing a window of
// another Space to the front.

#include "system/spaces.h"

#include <cstring>
#include <set>

#include "platform/events.h"
#include "system_fixture.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;

constexpr const char* kSpacesDesk = R"({
  "displays": [{"id": 1, "spaces": [{"id": 1}, {"id": 2}, {"id": 3}], "current": 3}],
  "pointer": [700, 500],
  "apps": [{"bundle": "com.example.Editor", "name": "Editor",
            "windows": [{"title": "Notes", "space": 1}, {"title": "Draft", "space": 3}]}]
})";

class SpacesTest : public SystemTest {
 protected:
  const char* desk() const override { return kSpacesDesk; }
  // The title must belong to a window of the Editor on the desk, as the result is dereferenced
  // unchecked.
  std::uint32_t window(const std::string& title) {
    return *mac_->findWindow("com.example.Editor", title);
  }
  std::set<std::uint64_t> spacesOf(std::uint32_t number) {
    return mac_->windows().at(number).spaces;
  }
  // Reads the first display only, which is enough on this desk of one.
  std::uint64_t current() const { return mac_->displays().front().current; }
};

TEST_F(SpacesTest, AWindowMovedToASpaceItPartlySharesEndsOnThatSpace) {
  const auto notes = window("Notes");
  // The window lies on Spaces 1 and 2.
  auto add = mac_->symbols().lookup(platform::sym::SLSAddWindowsToSpaces);
  (*add)(0, platform::numberArray({notes}), platform::numberArray({2}));
  ASSERT_EQ(spacesOf(notes), (std::set<std::uint64_t>{1, 2}));
  // The window is already on Space 2, yet there is work to do: it must leave Space 1, so the move
  // reports true.
  EXPECT_TRUE(Spaces::moveWindows({notes}, 2));
  EXPECT_EQ(spacesOf(notes), std::set<std::uint64_t>{2});
  EXPECT_TRUE(Spaces::moveWindows({notes}, 3));
  EXPECT_EQ(spacesOf(notes), std::set<std::uint64_t>{3});
}

TEST_F(SpacesTest, TheBarsOwnSpaceTakesAWindowOnceAndIsShown) {
  // Gives an optional; the Space it makes is not one of the three on the desk.
  const auto space = Spaces::makeSpace();
  ASSERT_TRUE(space);
  const auto draft = window("Draft");
  EXPECT_TRUE(Spaces::moveWindows({draft}, *space));
  EXPECT_EQ(spacesOf(draft), std::set<std::uint64_t>{*space});
  // Already only there, outside the managed Spaces.
  EXPECT_FALSE(Spaces::moveWindows({draft}, *space));
  // Its Space is shown: the window stays on screen whatever desktop is current.
  mac_->switchToSpace(1);
  EXPECT_TRUE(mac_->isOnScreen(mac_->windows().at(draft)));
}

TEST_F(SpacesTest, AnEmptyListOrMissingFunctionsMoveNothing) {
  mac_->removePrivateFunction("SLSRemoveWindowsFromSpaces");
  EXPECT_FALSE(Spaces::moveWindows({window("Notes")}, 2));
  EXPECT_FALSE(Spaces::moveWindows({}, 2));
  // Without the removing function the adding one must not run either, or the window would end on
  // both 1 and 2.
  EXPECT_EQ(spacesOf(window("Notes")), std::set<std::uint64_t>{1});
}

TEST_F(SpacesTest, TheBridgedMoveMovesOntoAManagedSpaceOnly) {
  const auto notes = window("Notes");
  EXPECT_TRUE(Spaces::moveWindowsBridged({notes}, 2));
  EXPECT_EQ(spacesOf(notes), std::set<std::uint64_t>{2});
  // The operation's initialiser gives nothing for a Space no display has.
  EXPECT_FALSE(Spaces::moveWindowsBridged({notes}, 99));
}

TEST_F(SpacesTest, TheBridgedMoveNeedsTheClassAndItsPerformMethod) {
  // Replaces the class by one whose initialiser works but returns an object that cannot perform,
  // so the failure comes from the second step and not from a missing class.
  platform::RuntimeClass cls{platform::sym::kBridgedMoveOperationClass, [] {
                               auto object = std::make_shared<platform::RuntimeObject>();
                               object->addMethod<platform::BridgedMoveInit>(
                                   platform::sym::kBridgedMoveInitSelector,
                                   [](const platform::PlistValue&, std::uint64_t) {
                                     // An operation without "performWithWMBridgeDelegate".
                                     return std::make_shared<platform::RuntimeObject>();
                                   });
                               return object;
                             }};
  mac_->symbols().provideClass(cls);
  EXPECT_FALSE(Spaces::moveWindowsBridged({window("Notes")}, 2));
}

TEST_F(SpacesTest, WithoutTheClassTheBridgedMoveFails) {
  // The class is taken away by name through the same call that removes functions.
  mac_->removePrivateFunction(platform::sym::kBridgedMoveOperationClass);
  EXPECT_FALSE(Spaces::moveWindowsBridged({window("Notes")}, 2));
}

TEST_F(SpacesTest, TheShortcutIsPostedPerStepAndTheSpaceSlides) {
  // Zero steps is refused, and no key may be posted for it.
  EXPECT_FALSE(Spaces::switchSpace(0));
  EXPECT_TRUE(mac_->postedKeys().empty());
  EXPECT_TRUE(Spaces::switchSpace(-2));
  // The sign gives the direction and the size the number of steps: -2 makes two presses to the
  // left, each a key down followed by its key up, so four events in all.
  std::vector<std::pair<std::uint16_t, bool>> keys;
  for (const auto& [pid, key] : mac_->postedKeys()) {
    EXPECT_EQ(pid, 0);
    EXPECT_EQ(key.flags, 0x840000u);
    keys.emplace_back(key.virtualKey, key.keyDown);
  }
  EXPECT_EQ(keys, (std::vector<std::pair<std::uint16_t, bool>>{
                      {123, true}, {123, false}, {123, true}, {123, false}}));
  EXPECT_EQ(lines("SpaceSwitch").back(),
            "+0ms slide: 2 Spaces to the left with the Mission Control shortcut");
  // Gives the slides time to finish; from Space 3 two steps to the left end on Space 1.
  scheduler_.advanceBy(1s);
  EXPECT_EQ(current(), 1u);
}

TEST_F(SpacesTest, ADisabledShortcutSwitchesNothingAndWritesNothing) {
  provide(platform::sym::CGSIsSymbolicHotKeyEnabled,
          [](int key) { return key != platform::hotkey::kSpaceRight; });
  EXPECT_FALSE(Spaces::switchSpace(1));
  EXPECT_TRUE(mac_->postedKeys().empty());
  EXPECT_TRUE(lines("SpaceSwitch").empty());
  EXPECT_TRUE(Spaces::switchSpace(-1));
  EXPECT_EQ(lines("SpaceSwitch").back(),
            "+0ms slide: 1 Space to the left with the Mission Control shortcut");
}

TEST_F(SpacesTest, FocusingAWindowOnAnotherSpaceBringsItsAppAndSpaceToTheFront) {
  EXPECT_TRUE(Spaces::focusWindow(window("Notes"), pidOf("com.example.Editor")));
  // The change of app and Space is not immediate. Space 3 was current, so reading 1 afterwards
  // shows that the display followed the window.
  scheduler_.advanceBy(1s);
  EXPECT_EQ(mac_->frontmostBundle(), "com.example.Editor");
  EXPECT_EQ(current(), 1u);
  // A process number that no app has makes the call fail.
  EXPECT_FALSE(Spaces::focusWindow(window("Notes"), 99999));
}

TEST_F(SpacesTest, FocusingPostsOneRecordAndSucceedsWhateverThePostingSays) {
  std::vector<platform::EventRecord> posted;
  provide(platform::sym::SLPSPostEventRecordTo,
          [&](const platform::ProcessSerialNumber*, const platform::EventRecord* record) {
            // Copies the record, since the pointer need not stay valid after the call. The -1
            // returned next is an error that focusWindow must ignore.
            posted.push_back(*record);
            return -1;
          });
  // Four different non-zero bytes make the byte order visible: the number is stored lowest byte
  // first, as 04 03 02 01 from offset 0x3C.
  EXPECT_TRUE(Spaces::focusWindow(0x01020304, pidOf("com.example.Editor")));
  ASSERT_EQ(posted.size(), 1u);
  const auto& r = posted[0];
  EXPECT_EQ(r[0x04], 0xF8);
  EXPECT_EQ(r[0x08], 0x01);
  EXPECT_EQ(r[0x3A], 0x10);
  EXPECT_EQ((std::vector<int>{r[0x3C], r[0x3D], r[0x3E], r[0x3F]}),
            (std::vector<int>{0x04, 0x03, 0x02, 0x01}));
  double far = 0;
  // Copied out bytewise because the record is a plain run of bytes, not an object of type double.
  std::memcpy(&far, &r[0x20], 8);
  EXPECT_EQ(far, 300000.0);
  std::memcpy(&far, &r[0x28], 8);
  EXPECT_EQ(far, 300000.0);
  int set = 0;
  // Counting the non-zero bytes shows that the rest of the record is zero: 3 + 4 + 8 = 15 and no
  // more.
  for (auto byte : r) set += byte != 0;
  // The three flags, the window number and the four non-zero bytes of each 300000.0.
  EXPECT_EQ(set, 3 + 4 + 2 * 4);
}

TEST_F(SpacesTest, WithoutANewConnectionPicturesUseTheMainOne) {
  mac_->removePrivateFunction("SLSNewConnection");
  std::vector<platform::CGSConnectionID> used;
  // Stands in for the capture and notes the connection it was given; it returns a small picture so
  // that the call succeeds at once.
  provide(platform::sym::CGSHWCaptureWindowList,
          [&](platform::CGSConnectionID c, const std::uint32_t*, std::uint32_t,
              std::uint32_t) -> std::optional<std::vector<platform::ImageRef>> {
            used.push_back(c);
            return std::vector<platform::ImageRef>{platform::Image::filled(4, 4, 0xFF000000)};
          });
  EXPECT_TRUE(Spaces::captureWindowImage(window("Notes")));
  auto mainConnection = mac_->symbols().lookup(platform::sym::CGSMainConnectionID);
  // One entry means one capture, made on the main connection instead of a new one.
  EXPECT_EQ(used, std::vector<platform::CGSConnectionID>{(*mainConnection)()});
}

TEST_F(SpacesTest, APictureOfAWindowOnAnotherSpace) {
  // "Notes" is on Space 1 while Space 3 is current, so the picture does not depend on the window
  // being in view.
  const auto image = Spaces::captureWindowImage(window("Notes"));
  ASSERT_TRUE(image);
  EXPECT_GT((*image)->width, 0);
  EXPECT_FALSE(Spaces::captureWindowImage(123456));
}

}  // namespace
}  // namespace strandle
