// Each command of a stack file's menu on the real files of the home folder:
// what it leaves on disk, what it hands the system, and that the stack is
// listed again afterwards.

#include <fstream>
#include <system_error>

#include "base/observable.h"
#include "base/scheduler.h"
#include "base/task.h"
#include "binary_string_list.h"
#include "files/file_tags.h"
#include "platform/application.h"
#include "platform/binary_plist_strings.h"
#include "platform/pasteboards.h"
#include "stacks/file_menu.h"
#include "stacks_fixture.h"
#include "ui/bitmap.h"

namespace strandle {
namespace {

class FileMenuTest : public StacksTest {
 protected:
  platform::Menu menuFor(const std::string& path) {
    return fileMenu(FileURL::fromPath(path, fs::is_directory(path)), stacks());
  }
  nlohmann::json dump(const char* key) { return mac().dump()[key]; }

  // Each listing of the stack that changed it: where it ran and what it listed.
  struct Listing {
    bool onMainThread = false;
    bool inMainThreadTask = false;
    std::vector<std::string> names;
  };
  std::vector<Listing> listings;

  // The commands whose work ends off the main thread, how long it takes,
  // and what the stack lists once it has ended.
  struct LaterWork {
    const char* command;
    double takes;
    std::vector<std::string> names;
  };
  static std::vector<LaterWork> laterWork() {
    return {{"Move to Trash", 0.05, {"keep.txt"}},
            {"Duplicate", 0, {"keep.txt", "report copy.pdf", "report.pdf"}},
            {"Compress", 0.05, {"keep.txt", "report.pdf", "report.pdf.zip"}}};
  }
  // A new program with report.pdf and keep.txt in its open Downloads stack,
  // `command` chosen on report.pdf, the listings watched from before.
  [[nodiscard]] base::Subscription chooseOnAFreshStack(const char* command) {
    TearDown();
    boot("{}");
    listings.clear();
    const std::string report = makeFile("report.pdf");
    makeFile("keep.txt");
    open();
    base::Subscription watching = watchListings();
    choose(menuFor(report), command);
    return watching;
  }
  base::Subscription watchListings() {
    return stacks().model.sections.observe([this](const std::vector<StackSection>& sections) {
      auto& scheduler = base::Scheduler::current();
      const auto task = base::currentTask();
      Listing listing{
          scheduler.isMainThread(), task && task->executor == scheduler.mainThread(), {}};
      for (const auto& section : sections)
        for (const auto& file : section.files) listing.names.push_back(file.fileName);
      listings.push_back(std::move(listing));
    });
  }
};

TEST_F(FileMenuTest, ListsTheCommandsInOrder) {
  const std::string report = makeFile("report.pdf");
  EXPECT_EQ(menuFor(report).titles(), (std::vector<std::string>{"Open",
                                                                "Open With",
                                                                "-",
                                                                "Move to Trash",
                                                                "-",
                                                                "Get Info",
                                                                "Rename\u2026",
                                                                "Compress",
                                                                "Duplicate",
                                                                "Make Alias",
                                                                "Quick Look",
                                                                "Copy",
                                                                "Copy Path",
                                                                "-",
                                                                "Share",
                                                                "-",
                                                                "",
                                                                "Tags\u2026",
                                                                "-",
                                                                "Show in Finder"}));
}

TEST_F(FileMenuTest, OpenWithItemsCarryTheAppsIconsAndTheMenuShowsThem) {
  const std::string report = makeFile("report.pdf");
  const platform::Menu menu = menuFor(report);
  const platform::MenuItem& openWith = menu.items[1];
  ASSERT_TRUE(openWith.submenu);
  ASSERT_EQ(openWith.submenu->titles(), (std::vector<std::string>{"Finder (default)"}));
  const platform::MenuItem& finder = openWith.submenu->items[0];
  const platform::ImageRef icon = mac().appIcon("com.apple.finder");
  ASSERT_TRUE(icon);
  EXPECT_EQ(finder.image, icon);
  EXPECT_EQ(finder.imageSize, (base::Size{16, 16}));

  // The submenu as the user sees it: the icon, 16 points, before the title.
  choose(menu, "Open With > Finder (default)");
  ASSERT_EQ(mac().menuPictures().size(), 2u);
  const ui::Bitmap shown = ui::Bitmap::fromImage(mac().menuPictures()[1], 2);
  const ui::Bitmap artwork = ui::Bitmap::fromImage(icon, icon->width / 64.0);
  // The top middle of the icon's body (clear of its mark), in icon points and in the menu's.
  const ui::Color expected = artwork.pixel(artwork.pixelWidth() / 2, artwork.pixelWidth() / 8);
  const ui::Color seen = shown.pixel((20 + 8) * 2, (5 + 3 + 2) * 2);
  EXPECT_NEAR(seen.r, expected.r, 0.06);
  EXPECT_NEAR(seen.g, expected.g, 0.06);
  EXPECT_NEAR(seen.b, expected.b, 0.06);
}

// On macOS 27.0 or later each item with an image, the Open With apps
// included, asks for the image to be shown; before, the property is never
// set. The dump lists the items that carry it.
TEST_F(FileMenuTest, ItemsWithAnImageAskForItShownFromMacOS27) {
  // "Title" or "Menu > Title" of every shown item that carries the property, with its value.
  const auto visibilities = [](const nlohmann::json& items) {
    nlohmann::json found = nlohmann::json::object();
    const auto walk = [&found](const auto& self, const nlohmann::json& menu,
                               const std::string& prefix) -> void {
      for (const nlohmann::json& item : menu) {
        const std::string title = prefix + item["title"].get<std::string>();
        if (item.contains("preferredImageVisibility"))
          found[title] = item["preferredImageVisibility"];
        if (item.contains("submenu")) self(self, item["submenu"], title + " > ");
      }
    };
    walk(walk, items, "");
    return found;
  };
  const nlohmann::json none = nlohmann::json::object();
  const nlohmann::json shown = {
      {"Move to Trash", 1}, {"Open With > Finder (default)", 1}, {"Share", 1}, {"Tags\u2026", 1}};
  const struct {
    const char* version;
    const nlohmann::json& expected;
  } cases[] = {{"15.4", none}, {"26.4", none}, {"27.0", shown}, {"27.1", shown}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    TearDown();
    boot(std::string(R"({"system": {"version": ")") + c.version + R"("}})");
    const std::string report = makeFile("report.pdf");
    platform::Platform::current().menus().popUp(menuFor(report), {});
    EXPECT_EQ(visibilities(dump("menuItemsShown").back()), c.expected);
  }
}

TEST_F(FileMenuTest, MoveToTrashMovesTheFileAndRelists) {
  const std::string report = makeFile("report.pdf");
  makeFile("keep.txt");
  open();
  ASSERT_EQ(listed(), (std::vector<std::string>{"keep.txt", "report.pdf"}));
  choose(menuFor(report), "Move to Trash");
  advance(0.1);
  EXPECT_FALSE(exists(report));
  EXPECT_TRUE(exists(mac().home() + "/.Trash/report.pdf"));
  EXPECT_EQ(listed(), (std::vector<std::string>{"keep.txt"}));
}

// The work that leaves the main thread (the workspace's recycling, the
// copy, the archiver) is waited for by a task on the main thread, which
// then lists the stack once, with what that work left.
TEST_F(FileMenuTest, TheStackIsListedAgainInAMainThreadTaskAfterTheWorkOffTheMainThread) {
  for (const auto& c : laterWork()) {
    SCOPED_TRACE(c.command);
    const base::Subscription watching = chooseOnAFreshStack(c.command);
    if (c.takes > 0) {
      advance(c.takes - 0.001);
      EXPECT_TRUE(listings.empty());
    }
    advance(0.002);
    ASSERT_EQ(listings.size(), 1u);
    EXPECT_TRUE(listings[0].onMainThread);
    EXPECT_TRUE(listings[0].inMainThreadTask);
    EXPECT_EQ(listings[0].names, c.names);
  }
}

// That work holds the stack controller, and the controller its model: when
// the program lets them go before the work has ended, the work still ends
// with the stack listed again.
TEST_F(FileMenuTest, WorkThatEndsAfterTheProgramLetGoOfTheStackStillListsItAgain) {
  for (const auto& c : laterWork()) {
    SCOPED_TRACE(c.command);
    const base::Subscription watching = chooseOnAFreshStack(c.command);
    const std::weak_ptr<StackController> held = stacks().weak_from_this();
    const std::weak_ptr<DockStore> model = store().weak_from_this();
    // The program lets go of its controllers and its model.
    scheduler_.abandonWaits();
    app_.reset();
    EXPECT_FALSE(held.expired());
    EXPECT_FALSE(model.expired());
    advance(0.1);
    ASSERT_EQ(listings.size(), 1u);
    EXPECT_EQ(listings[0].names, c.names);
    EXPECT_TRUE(held.expired()) << "the work lets go once it has ended";
  }
}

TEST_F(FileMenuTest, RenameTrimsRejectsAndReportsATakenName) {
  const std::string report = makeFile("report.pdf");
  makeFile("taken.pdf");
  open();
  mac().queueAlertAnswer("  final.pdf\t");
  choose(menuFor(report), "Rename\u2026");
  EXPECT_TRUE(exists(downloads() + "/final.pdf"));
  EXPECT_FALSE(exists(report));
  ASSERT_FALSE(mac().alertsShown().empty());
  EXPECT_EQ(mac().alertsShown().back()["message"], "Rename \u201Creport.pdf\u201D");

  // Spaces only, the same name, a slash and a NUL (which would cut the name
  // short at the file system) do nothing.
  using namespace std::string_literals;
  for (const std::string& typed : {"   "s, "final.pdf"s, "a/b.pdf"s, "fresh\0.txt"s}) {
    mac().queueAlertAnswer(typed);
    choose(menuFor(downloads() + "/final.pdf"), "Rename\u2026");
    EXPECT_TRUE(exists(downloads() + "/final.pdf")) << typed;
  }
  EXPECT_FALSE(exists(downloads() + "/a"));
  EXPECT_FALSE(exists(downloads() + "/fresh"));

  // An existing sibling is not replaced: the error shows, then the stack relists.
  const std::size_t alerts = mac().alertsShown().size();
  mac().queueAlertAnswer("taken.pdf");
  choose(menuFor(downloads() + "/final.pdf"), "Rename\u2026");
  EXPECT_TRUE(exists(downloads() + "/final.pdf"));
  EXPECT_EQ(mac().alertsShown().size(), alerts + 2);
  EXPECT_EQ(listed(), (std::vector<std::string>{"final.pdf", "taken.pdf"}));
}

// The typed name loses the tab and every space separator of Unicode at its
// ends, as a space typed on any keyboard; a line break stays in the name,
// and a name of nothing but such spaces renames nothing.
TEST_F(FileMenuTest, RenameTrimsTheWhitespaceSetButNoLineBreak) {
  using Names = std::vector<std::string>;
  const struct {
    const char* what;
    const char* typed;
    Names listed;
  } cases[] = {
      {"ideographic spaces", "\u3000b.txt\u3000", {"b.txt"}},
      {"no-break and narrow no-break spaces", "\u00A0b.txt\u202F", {"b.txt"}},
      {"tab, em space, ogham mark", "\t\u2003b.txt\u1680 ", {"b.txt"}},
      {"a line break kept", "\u3000b.txt\n\u3000", {"b.txt\n"}},
      {"a line break first kept", "\n\u3000b.txt", {"\n\u3000b.txt"}},
      {"a zero width space is no space", "\u200Bb.txt", {"\u200Bb.txt"}},
      {"only spaces and tabs", "\u3000\t\u00A0\u205F", {"report.pdf"}},
  };
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(downloads())) fs::remove(entry.path());
    const std::string report = makeFile("report.pdf");
    stacks().reload();
    const std::size_t alerts = mac().alertsShown().size();
    mac().queueAlertAnswer(c.typed);
    choose(menuFor(report), "Rename\u2026");
    EXPECT_EQ(listed(), c.listed);
    for (const std::string& name : c.listed) EXPECT_TRUE(exists(downloads() + "/" + name));
    EXPECT_EQ(mac().alertsShown().size(), alerts + 1);  // the dialog, no error
  }
}

// The selection is counted in the field's UTF-16 units over the name as the
// field shows it, where each byte that is not UTF-8 is one U+FFFD.
TEST_F(FileMenuTest, TheRenameDialogSelectsTheNameWithoutItsExtensionAboveTheBars) {
  struct Case {
    const char* name;
    bool folder;
    std::vector<int> selection;  // UTF-16 offset and length
  };
  for (const Case& c : {
           Case{"report.pdf", false, {0, 6}}, Case{"Photos", true, {0, 6}},
           Case{"archive.tar.gz", false, {0, 11}},
           Case{"Caf\u00E9 \u00FCber.txt", false, {0, 9}},   // two-byte letters
           Case{"Caf\u00E9 \U0001F600.txt", false, {0, 7}},  // an astral emoji: two units
           Case{"a\xFF"
                "b",
                true,
                {0, 3}},                                  // a lone invalid byte
           Case{"report\xFF.pdf", false, {0, 7}},         // one before the extension
           Case{"\x80x.txt", false, {0, 2}},              // a lone continuation byte
           Case{"smile\xF0\x9F\x98.txt", false, {0, 8}},  // an emoji cut short: three
       }) {
    const std::string path = c.folder ? downloads() + "/" + c.name : makeFile(c.name);
    if (c.folder) fs::create_directories(path);
    mac().queueAlertAnswer("Cancel");
    choose(menuFor(path), "Rename\u2026");
    const nlohmann::json& shown = mac().alertsShown().back();
    EXPECT_EQ(shown["selection"], nlohmann::json(c.selection)) << c.name;
    EXPECT_EQ(shown["text"], fs::path(path).filename().string()) << c.name;
    EXPECT_EQ(shown["level"], platform::WindowLevel::dock + 3) << c.name;
  }
}

TEST_F(FileMenuTest, AFailedRenameShowsTheErrorsOwnAlert) {
  const std::string report = makeFile("report.pdf");
  makeFile("taken.pdf");
  mac().queueAlertAnswer("taken.pdf");
  choose(menuFor(report), "Rename\u2026");
  const nlohmann::json& shown = mac().alertsShown().back();
  EXPECT_EQ(shown["message"], std::make_error_code(std::errc::file_exists).message());
  EXPECT_EQ(shown["informative"], "");
  EXPECT_EQ(shown["buttons"], nlohmann::json::array());
  EXPECT_EQ(shown["level"], platform::WindowLevel::dock + 3);
}

TEST_F(FileMenuTest, TheRenameAndTagsAlertsCarryTheDefaultStyle) {
  const std::string report = makeFile("report.pdf");
  for (const char* item : {"Rename\u2026", "Tags\u2026"}) {
    mac().queueAlertAnswer("Cancel");
    choose(menuFor(report), item);
    EXPECT_EQ(mac().alertsShown().back()["style"], "warning") << item;
  }
}

// Rename's text field is 280 x 24 points, Tags…' token field 300 x 24, each
// at the origin and the field the alert's window edits first.
TEST_F(FileMenuTest, TheRenameAndTagsFieldsHaveTheirFramesAndAreEditedFirst) {
  const std::string report = makeFile("report.pdf");
  for (const auto& [item, frame] : {std::pair{"Rename\u2026", nlohmann::json{0, 0, 280, 24}},
                                    std::pair{"Tags\u2026", nlohmann::json{0, 0, 300, 24}}}) {
    mac().queueAlertAnswer("Cancel");
    choose(menuFor(report), item);
    const nlohmann::json& shown = mac().alertsShown().back();
    EXPECT_EQ(shown.value("fieldFrame", nlohmann::json()), frame) << item;
    EXPECT_EQ(shown.value("firstResponder", ""), "field") << item;
  }
}

TEST_F(FileMenuTest, QuickLookBringsTheProgramForward) {
  const std::string report = makeFile("report.pdf");
  auto& app = platform::Platform::current().application();
  ASSERT_FALSE(app.isActive());
  choose(menuFor(report), "Quick Look");
  EXPECT_TRUE(app.isActive());
  EXPECT_EQ(dump("quickLooks"), nlohmann::json({report}));
}

TEST_F(FileMenuTest, CompressRunsTheArchiverWithArgumentsThatAreNeverOptions) {
  const std::string dashed = makeFile("-rf report.pdf", "data");
  open();
  choose(menuFor(dashed), "Compress");
  choose(menuFor(dashed), "Compress");
  advance(0.2);
  const std::string archive = downloads() + "/-rf report.pdf.zip";
  EXPECT_EQ(dump("processesRun")[0],
            nlohmann::json({"/usr/bin/ditto", "-c", "-k", "--sequesterRsrc", "--keepParent", dashed,
                            archive}));
  EXPECT_TRUE(exists(archive));
  EXPECT_TRUE(exists(dashed));  // the file itself is untouched
  // The second archive takes the next free name.
  EXPECT_EQ(dump("processesRun")[1][6], downloads() + "/-rf report.pdf 2.zip");
  EXPECT_EQ(listed(), (std::vector<std::string>{"-rf report.pdf", "-rf report.pdf 2.zip",
                                                "-rf report.pdf.zip"}));
  EXPECT_EQ(operandPath("-rf"), "./-rf");
  EXPECT_EQ(operandPath("/a/-rf"), "/a/-rf");
}

TEST_F(FileMenuTest, DuplicateAndMakeAliasTakeTheNextFreeName) {
  const std::string report = makeFile("report.pdf");
  fs::create_directories(downloads() + "/Photos");
  makeFile("Photos/a.jpg");
  open();
  choose(menuFor(report), "Duplicate");
  advance(0.1);
  choose(menuFor(report), "Duplicate");
  advance(0.1);
  choose(menuFor(downloads() + "/Photos"), "Duplicate");
  advance(0.1);
  EXPECT_TRUE(exists(downloads() + "/report copy.pdf"));
  EXPECT_TRUE(exists(downloads() + "/report copy 2.pdf"));
  EXPECT_TRUE(exists(downloads() + "/Photos copy/a.jpg"));
  choose(menuFor(report), "Make Alias");
  choose(menuFor(report), "Make Alias");
  EXPECT_TRUE(exists(downloads() + "/report.pdf alias"));
  EXPECT_TRUE(exists(downloads() + "/report.pdf alias 2"));
  EXPECT_EQ(listed().size(), 7u);
}

// As the Mac's file manager copies: a duplicated file, a duplicated folder
// and every file inside it keep their tags and every other extended
// attribute; a link inside stays a link.
TEST_F(FileMenuTest, DuplicateKeepsTagsAndEveryExtendedAttribute) {
  const std::vector<FileTags::Tag> workRed{{"Work", 0}, {"Red", 6}};
  const std::string kFinderInfo = "com.apple.FinderInfo";
  const platform::PlistData finderInfo(32, 0x01);
  auto& files = platform::Platform::current().fileSystem();
  const std::string a = makeFile("a.txt");
  const std::string photos = downloads() + "/Photos";
  makeFile("Photos/b.jpg");
  fs::create_symlink("b.jpg", photos + "/link");
  for (const std::string& item : {a, photos, photos + "/b.jpg"}) {
    FileTags::write(workRed, item);
    ASSERT_TRUE(files.setExtendedAttribute(item, kFinderInfo, finderInfo));
  }
  open();
  choose(menuFor(a), "Duplicate");
  choose(menuFor(photos), "Duplicate");
  advance(0.1);

  for (const std::string& copy :
       {downloads() + "/a copy.txt", photos + " copy", photos + " copy/b.jpg"}) {
    SCOPED_TRACE(copy);
    EXPECT_EQ(FileTags::tags(copy), workRed);
    EXPECT_EQ(files.extendedAttribute(copy, kFinderInfo), finderInfo);
  }
  ASSERT_TRUE(fs::is_symlink(photos + " copy/link"));
  EXPECT_EQ(fs::read_symlink(photos + " copy/link"), "b.jpg");
}

TEST_F(FileMenuTest, CopyCopyPathGetInfoAndQuickLook) {
  const std::string odd = makeFile("Caf\u00E9 menu.pdf");
  choose(menuFor(odd), "Copy Path");
  auto& general = platform::Platform::current().pasteboards().general();
  EXPECT_EQ(general.string(), odd);  // the plain path, not a percent-encoded URL
  choose(menuFor(odd), "Copy");
  EXPECT_EQ(general.string(platform::pbtype::kFileURL), FileURL::fromPath(odd).absoluteString);
  choose(menuFor(odd), "Get Info");
  EXPECT_EQ(dump("servicesPerformed"),
            nlohmann::json::array({nlohmann::json::array(
                {"Finder/Show Info", FileURL::fromPath(odd).absoluteString})}));
  choose(menuFor(odd), "Quick Look");
  EXPECT_EQ(dump("quickLooks"), nlohmann::json({odd}));
  choose(menuFor(odd), "Share > Mail");
  EXPECT_EQ(dump("shared"), nlohmann::json::array({nlohmann::json::array({"Mail", odd})}));
}

// The dialog's token field holds one token per tag, so a name with a comma
// is one tag; Done hands over the tokens as the user left them.
TEST_F(FileMenuTest, TheTagsDialogsTokensReplaceTheTags) {
  using Tags = std::vector<FileTags::Tag>;
  using Answer = sim::SimulatedMac::AlertAnswer;
  using Names = std::vector<std::string>;
  struct Case {
    const char* what;
    Answer answer;
    Tags stored;
  };
  const Tags smith{{"Smith, John", 0}};
  for (const Case& c : {
           Case{"Done unchanged", Answer{.button = "Done"}, smith},
           Case{"a name added",
                Answer{.addTokens = {"Urgent"}},
                {{"Smith, John", 0}, {"Urgent", 0}}},
           Case{"the name removed", Answer{.removeTokens = {"Smith, John"}}, {}},
           Case{"Cancel", Answer{.button = "Cancel", .tokens = Names{"Other"}}, smith},
           Case{"names trimmed, a label and a repeat",
                Answer{.tokens = Names{" red", "Work\t", "  ", "work", "smith, JOHN"}},
                {{"Red", 6}, {"Work", 0}, {"Smith, John", 0}}},
           Case{"names trimmed of every space separator",
                Answer{.tokens = Names{"\u3000Work\u3000", "\u3000", "\u00A0Old"}},
                {{"Work", 0}, {"Old", 0}}},
           Case{"none left", Answer{.tokens = Names{}}, {}},
           // The field ends a token at a line break, so the name's second
           // line never reads back as a colour.
           Case{"a pasted name with a line break",
                Answer{.addTokens = {"line\n5"}},
                {{"Smith, John", 0}, {"line", 0}, {"5", 0}}},
       }) {
    SCOPED_TRACE(c.what);
    const std::string report = makeFile("report.pdf");
    FileTags::write(smith, report);
    mac().queueAlertAnswer(c.answer);
    choose(menuFor(report), "Tags\u2026");
    EXPECT_EQ(FileTags::tags(report), c.stored);
    const nlohmann::json& shown = mac().alertsShown().back();
    EXPECT_EQ(shown["message"], "Tags for \u201Creport.pdf\u201D");
    EXPECT_EQ(shown["tokens"], nlohmann::json({"Smith, John"}));
    EXPECT_EQ(shown["level"], platform::WindowLevel::dock + 3);
    EXPECT_TRUE(mac().timelineErrors().empty()) << mac().timelineErrors().front();
  }
}

// Another program tagged the file "Proj\0ect", which the Mac stores as
// ASCII (and another program may as UTF-16) and the property-list library
// reads as "Proj" from the first: the dialog shows the name whole, and Done
// stores it whole, with what was added.
TEST_F(FileMenuTest, TheTagsDialogNeverCutsANameWithAZeroByte) {
  using Answer = sim::SimulatedMac::AlertAnswer;
  using Strings = std::vector<std::string>;
  using testing_support::StringForm;
  const std::string projEct("Proj\0ect", 8);
  const std::string report = makeFile("report.pdf");
  auto& files = platform::Platform::current().fileSystem();
  const struct {
    const char* name;
    Answer answer;
    Strings stored;
  } answers[] = {
      {"Done unchanged", Answer{.button = "Done"}, {projEct, "Red\n6"}},
      {"a name added", Answer{.addTokens = {"Urgent"}}, {projEct, "Red\n6", "Urgent"}},
  };
  for (const StringForm form : {StringForm::ascii, StringForm::utf16}) {
    for (const auto& a : answers) {
      SCOPED_TRACE(a.name);
      ASSERT_TRUE(files.setExtendedAttribute(
          report, FileTags::kAttribute,
          testing_support::stringList({projEct, "Red\n6"}, {.form = form})));
      mac().queueAlertAnswer(a.answer);
      choose(menuFor(report), "Tags\u2026");
      EXPECT_EQ(mac().alertsShown().back()["tokens"], nlohmann::json({projEct, "Red"}));
      const auto stored = files.extendedAttribute(report, FileTags::kAttribute);
      ASSERT_TRUE(stored);
      EXPECT_EQ(platform::binaryPlistRootStrings(*stored), a.stored);
    }
  }
}

// A file tagged "a\uFFFDb" and "a<D800>b" (stored as UTF-16 with a lone
// surrogate): the dialog shows two tokens that look alike, and each carries
// its tag's stored name, so Done with the field unchanged keeps both.
TEST_F(FileMenuTest, TheTagsDialogKeepsTagsThatShowAlike) {
  using Answer = sim::SimulatedMac::AlertAnswer;
  using Strings = std::vector<std::string>;
  const std::string replacement = "a\uFFFDb";
  const std::string lone =
      "a\xED\xA0\x80"
      "b";  // the lone surrogate as the list's reader keeps it
  const std::string report = makeFile("report.pdf");
  auto& files = platform::Platform::current().fileSystem();
  const struct {
    const char* name;
    Answer answer;
    Strings stored;
  } answers[] = {
      {"Done unchanged", Answer{.button = "Done"}, {replacement, lone}},
      {"a name added", Answer{.addTokens = {"Urgent"}}, {replacement, lone, "Urgent"}},
      {"both removed", Answer{.removeTokens = {replacement}}, {}},
  };
  for (const auto& a : answers) {
    SCOPED_TRACE(a.name);
    const auto list = platform::encodeBinaryPlistStrings({replacement, lone});  // as UTF-16
    ASSERT_TRUE(list && files.setExtendedAttribute(report, FileTags::kAttribute, *list));
    mac().queueAlertAnswer(a.answer);
    choose(menuFor(report), "Tags\u2026");
    EXPECT_EQ(mac().alertsShown().back()["tokens"], nlohmann::json({replacement, replacement}));
    const auto stored = files.extendedAttribute(report, FileTags::kAttribute);
    EXPECT_EQ(stored ? platform::binaryPlistRootStrings(*stored) : Strings{}, a.stored);
  }
}

TEST_F(FileMenuTest, OpenAndShowInFinderCloseTheStackFirst) {
  const std::string report = makeFile("report.pdf");
  open();
  choose(menuFor(report), "Show in Finder");
  EXPECT_FALSE(stacks().model.stack.get());
  EXPECT_EQ(dump("revealed").back(), nlohmann::json({report}));
  open();
  choose(menuFor(report), "Open");
  EXPECT_FALSE(stacks().model.stack.get());
  const platform::MenuItem openWith = openWithMenuItem(FileURL::fromPath(report), stacks());
  EXPECT_TRUE(openWith.enabled);
  EXPECT_EQ(openWith.submenu->titles(), (std::vector<std::string>{"Finder (default)"}));
}

}  // namespace
}  // namespace strandle
