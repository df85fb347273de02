// "history.json": written 0.5 s after the last change in the encoder's
// compact form, read back by a new history on the same home, tolerant of
// member order, null app ids and unknown members; a longer history is read
// whole and trimmed by the first copy; a broken file is set aside (never
// overwritten) and the history starts empty; a missing folder is made.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include <nlohmann/json.hpp>

#include "clipboard/history_file.h"
#include "clipboard_fixture.h"
#include "platform/sha256.h"

namespace strandle {
namespace {

using ClipboardStoredFormTest = ClipboardTest;

constexpr const char* kID = "0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9";

TEST_F(ClipboardStoredFormTest, TheHistorySurvivesARestart) {
  start();
  mac_.activate(kEditor);
  copyText("a/b \"quoted\"\nnext line");
  advanceBy(0.5s);
  mac_.activate(kFinder);
  copyFiles({"report 1.pdf"});
  advanceBy(0.5s);
  copyPicture(png(12, 7, ui::Color::red()));
  advanceBy(0.5s);
  const auto before = entries();
  ASSERT_EQ(before.size(), 3u);
  advanceBy(0.5s);

  const std::string text = read(historyFile());
  EXPECT_EQ(text.find(": "), std::string::npos) << "no white space between tokens";
  EXPECT_NE(text.find("a\\/b"), std::string::npos) << "slashes are escaped";
  EXPECT_NE(text.find("\"file:\\/\\/"), std::string::npos);
  const auto json = nlohmann::json::parse(text);
  ASSERT_EQ(json.size(), 3u);
  EXPECT_EQ(json[0]["content"]["image"]["width"], 12);
  EXPECT_EQ(json[2]["content"]["text"]["_0"], "a/b \"quoted\"\nnext line");
  EXPECT_EQ(json[2]["appID"], kEditor);
  EXPECT_EQ(json[2]["date"].get<double>(), before[2].date.sinceReferenceDate);

  restart();
  EXPECT_EQ(entries(), before);
  advanceBy(1.0s);
  EXPECT_EQ(read(historyFile()), text) << "nothing to write without a change";
}

TEST_F(ClipboardStoredFormTest, SavesWaitHalfASecondAfterTheLastChange) {
  start();
  copyText("one");
  advanceBy(0.5s);
  copyText("two");
  advanceBy(0.5s);
  fs::remove(historyFile());

  history().remove(entries()[0]);
  advanceBy(0.3s);
  history().remove(entries()[0]);  // puts off the first removal's save
  advanceBy(0.4s);
  EXPECT_FALSE(fs::exists(historyFile()));
  advanceBy(0.1s);
  EXPECT_EQ(read(historyFile()), "[]");
}

TEST_F(ClipboardStoredFormTest, AChangeJustBeforeQuittingIsWrittenAtQuit) {
  start();
  copyText("late");
  advanceBy(0.5s);  // stored; its save waits another 0.5 s
  ASSERT_TRUE(history().hasPendingSave());
  history().saveNow();
  ASSERT_TRUE(fs::exists(historyFile()));
  EXPECT_NE(read(historyFile()).find("late"), std::string::npos);
  EXPECT_FALSE(history().hasPendingSave());

  // The cancelled save does not write again; nothing pending, nothing written.
  fs::remove(historyFile());
  advanceBy(1.0s);
  history().saveNow();
  EXPECT_FALSE(fs::exists(historyFile()));
}

TEST_F(ClipboardStoredFormTest, TheFolderAndItsFilesAreTheUsersAlone) {
  fs::create_directories(folder());
  fs::permissions(folder(), fs::perms::all);
  start();
  copyText("a password");
  advanceBy(0.5s);
  copyPicture(png(4, 4, ui::Color::red()));
  advanceBy(1.0s);
  const auto mode = [](const std::string& path) {
    return fs::status(path).permissions() & fs::perms::all;
  };
  EXPECT_EQ(mode(folder()), fs::perms::owner_all);
  EXPECT_EQ(mode(historyFile()), fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_EQ(pngFiles().size(), 1u);
  EXPECT_EQ(mode(folder() + "/" + pngFiles()[0]), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(ClipboardStoredFormTest, ReadingAcceptsAnyOrderNullAppIDsAndUnknownMembers) {
  write(historyFile(), std::string(R"([
    {"key": "text:k", "content": {"note": 1, "text": {"_0": "hi", "extra": true}},
     "appID": null, "date": 10, "id": "1f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9", "more": [1]},
    {"id": ")") + kID + R"(", "date": 5.25,
     "content": {"files": {"_0": ["file:///Users/me/a%20b.txt", "file:\/\/\/tmp\/c"]}},
     "key": "files:/Users/me/a b.txt\n/tmp/c"}])");
  start();
  ASSERT_EQ(entries().size(), 2u);
  EXPECT_EQ(entries()[0].id, "1F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9");
  EXPECT_EQ(entries()[0].appID, std::nullopt);
  EXPECT_EQ(entries()[0].content, ClipboardEntry::Content::text("hi"));
  EXPECT_EQ(entries()[1].date.sinceReferenceDate, 5.25);
  const auto* files = entries()[1].content.asFiles();
  ASSERT_NE(files, nullptr);
  EXPECT_EQ(files->urls[0].path(), "/Users/me/a b.txt");
  EXPECT_EQ(files->urls[1].path(), "/tmp/c");

  history().remove(entries()[1]);
  advanceBy(0.5s);
  EXPECT_EQ(read(historyFile()),
            std::string(R"([{"id":"1F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9",)") +
                R"("date":10.0,"content":{"text":{"_0":"hi"}},"key":"text:k"}])")
      << "written without the app id";
}

// The Mac's reader takes a file nested 512 arrays and objects deep, and no
// deeper: the entries (the array and each entry's object) count.
TEST_F(ClipboardStoredFormTest, AnUnknownMemberIsIgnoredAsDeepAsAReadGoes) {
  const auto file = [](std::size_t levels) {
    return std::string(R"([{"id":")") + kID +
           R"(","date":1,"key":"k","content":{"text":{"_0":"a"}},"x":)" + std::string(levels, '[') +
           std::string(levels, ']') + "}]";
  };
  const auto read = decodeHistory(file(510));
  ASSERT_TRUE(read.entries);
  EXPECT_EQ(read.entries->size(), 1u);
  EXPECT_FALSE(decodeHistory(file(511)).entries);
}

TEST_F(ClipboardStoredFormTest, ABrokenFileIsSetAsideAndTheHistoryStartsEmpty) {
  const std::string entry = std::string(R"([{"id":")") + kID + R"(","date":1,"key":"k",)";
  struct Case {
    const char* name;
    std::string text;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"not JSON", "[{\"id\": ", "not valid JSON"},
      {"not an array", "{}", "expected an array of entries"},
      {"two cases",
       entry + R"("content":{"text":{"_0":"a"},"image":{"file":"x.png","width":1,"height":1}}}])",
       "[0].content: Invalid number of keys found, expected one."},
      {"no case", entry + R"("content":{"other":1}}])",
       "[0].content: Invalid number of keys found, expected one."},
      {"a missing member",
       std::string(R"([{"id":")") + kID + R"(","date":1,"content":{"text":{"_0":"a"}}}])",
       "[0]: no value for \"key\""},
      {"a wrong type", entry + R"("content":{"image":{"file":"x.png","width":"1","height":1}}}])",
       "[0].content.image.width: expected an integer"},
      {"no UUID", R"([{"id":"7","date":1,"key":"k","content":{"text":{"_0":"a"}}}])",
       "[0].id: expected a UUID"},
      {"an unknown member nested past 512 levels",
       entry + R"("content":{"text":{"_0":"a"}},"x":)" + std::string(511, '[') +
           std::string(511, ']') + "}]",
       "nested in more than 512 arrays and objects"},
      {"a folder in its place", "", "it cannot be read"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    history_.reset();
    fs::remove_all(folder());
    if (c.reason == "it cannot be read")
      fs::create_directories(historyFile());
    else
      write(historyFile(), c.text);
    write(folder() + "/kept.png", "a picture of a lost entry");

    start();
    EXPECT_TRUE(entries().empty());
    const std::string aside = folder() + "/history.json.broken";
    ASSERT_TRUE(fs::exists(aside));
    if (!c.text.empty()) {
      EXPECT_EQ(read(aside), c.text) << "kept byte for byte";
    }
    EXPECT_TRUE(fs::exists(folder() + "/kept.png"));
    if (!c.reason.empty()) {
      EXPECT_EQ(logLines().back(), "clipboard: history.json could not be read (" + c.reason +
                                       "); kept as history.json.broken");
    }

    copyText("new " + std::to_string(i));
    advanceBy(1.0s);
    ASSERT_EQ(entries().size(), 1u);
    EXPECT_TRUE(decodeHistory(read(historyFile())).entries) << "the next save writes afresh";
    if (!c.text.empty()) {
      EXPECT_EQ(read(aside), c.text);
    }
  }
}

// A stored history of `count` texts, entry i dated `date(i)`, with the
// pictures given by position in their place.
std::vector<ClipboardEntry> storedHistory(int count, const std::function<double(int)>& date,
                                          const std::map<int, ClipboardEntry::Content>& pictures) {
  std::vector<ClipboardEntry> list;
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    ClipboardEntry entry{"00000000-0000-4000-8000-" + std::string(12 - n.size(), '0') + n,
                         base::Date{date(i)}, std::nullopt,
                         ClipboardEntry::Content::text("text " + n), "text:" + n};
    if (auto it = pictures.find(i); it != pictures.end()) {
      entry.content = it->second;
      entry.key = "image:" + n;
    }
    list.push_back(std::move(entry));
  }
  return list;
}

std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

constexpr const char* kPictureA = "0A1B2C3D-0000-4000-8000-00000000000A.png";
constexpr const char* kPictureB = "0A1B2C3D-0000-4000-8000-00000000000B.png";
constexpr const char* kPictureC = "0A1B2C3D-0000-4000-8000-00000000000C.png";

// A history longer than 200 entries (another program's, or one put
// together by hand) is the user's history as it stands: loaded whole and in
// the file's order, whatever the dates say, and neither cut nor written
// back, nor any picture deleted, until something is copied.
TEST_F(ClipboardStoredFormTest, ALongerStoredHistoryLoadsWholeInItsOrderAndNothingIsWritten) {
  const struct Case {
    const char* name;
    std::function<double(int)> date;
  } cases[] = {
      {"newest first", [](int i) { return 800'000'000.0 - i; }},
      {"oldest first", [](int i) { return 800'000'000.0 + i; }},
      {"out of date order", [](int i) { return 800'000'000.0 + (i * 37) % 205; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    history_.reset();
    fs::remove_all(folder());
    const auto stored = storedHistory(205, c.date,
                                      {{3, ClipboardEntry::Content::image(kPictureA, 1, 1)},
                                       {201, ClipboardEntry::Content::image(kPictureB, 1, 1)},
                                       {204, ClipboardEntry::Content::image(kPictureC, 1, 1)}});
    for (const char* name : {kPictureA, kPictureB, kPictureC}) write(folder() + "/" + name, "png");
    const std::string text = encodeHistory(stored);
    write(historyFile(), text);

    start();
    EXPECT_EQ(entries(), stored);
    advanceBy(1.0s);
    EXPECT_EQ(read(historyFile()), text) << "not written at start";
    EXPECT_EQ(sorted(pngFiles()), sorted({kPictureA, kPictureB, kPictureC}));
  }
}

// The first copy trims it as any insertion trims: what lies past the 200
// goes, each picture with it unless one of the 200 still shows it, and the
// 200 stay in the file's order (here not that of the dates: the last five
// entries are the newest).
TEST_F(ClipboardStoredFormTest, TheFirstCopyAfterALongerHistoryLoadedTrimsItTo200) {
  const auto a = ClipboardEntry::Content::image(kPictureA, 2, 2);
  const auto b = ClipboardEntry::Content::image(kPictureB, 2, 2);
  const auto c = ClipboardEntry::Content::image(kPictureC, 2, 2);
  // 199 is the last of the file's first 200, pushed out by the copy.
  const auto stored =
      storedHistory(205, [](int i) { return i < 200 ? 800'000'000.0 - i : 900'000'000.0 + i; },
                    {{10, a}, {199, c}, {202, a}, {203, b}, {204, b}});
  const std::vector<std::uint8_t> red = png(2, 2, ui::Color::red());
  for (const char* name : {kPictureA, kPictureB, kPictureC})
    write(folder() + "/" + name, std::string(red.begin(), red.end()));
  write(historyFile(), encodeHistory(stored));
  start();
  ASSERT_TRUE(history().thumbnail(stored[199]));

  copyText("new");
  advanceBy(0.5s);
  ASSERT_EQ(entries().size(), 200u);
  EXPECT_EQ(entries()[0].content, ClipboardEntry::Content::text("new"));
  EXPECT_EQ(std::vector(entries().begin() + 1, entries().end()),
            std::vector(stored.begin(), stored.begin() + 199));
  EXPECT_EQ(pngFiles(), std::vector<std::string>{kPictureA}) << "the 200 show only that one";
  EXPECT_FALSE(history().thumbnail(stored[199])) << "its thumbnail goes with its file";
  advanceBy(0.5s);
  EXPECT_EQ(decodeHistory(read(historyFile())).entries, entries());
}

// A picture copied again whose entry lies past the 200 is found by its key
// and leaves before the trim: the new entry names its file, which stays.
TEST_F(ClipboardStoredFormTest, APictureCopiedAgainFromPastThe200KeepsItsFile) {
  const std::vector<std::uint8_t> bytes = png(4, 3, ui::Color::rgb(0, 1, 0));
  auto stored = storedHistory(205, [](int i) { return 800'000'000.0 - i; },
                              {{203, ClipboardEntry::Content::image(kPictureB, 4, 3)}});
  stored[203].key = "image:" + platform::sha256HexString(platform::sha256(std::string_view(
                                   reinterpret_cast<const char*>(bytes.data()), bytes.size())));
  write(folder() + "/" + kPictureB, std::string(bytes.begin(), bytes.end()));
  write(historyFile(), encodeHistory(stored));
  start();

  copyPicture(bytes);
  advanceBy(0.5s);
  ASSERT_EQ(entries().size(), 200u);
  EXPECT_EQ(entries()[0].content, ClipboardEntry::Content::image(kPictureB, 4, 3));
  EXPECT_EQ(entries()[0].key, stored[203].key);
  EXPECT_EQ(std::vector(entries().begin() + 1, entries().end()),
            std::vector(stored.begin(), stored.begin() + 199));
  EXPECT_EQ(pngFiles(), std::vector<std::string>{kPictureB});
}

// Picture files go only with their entries: a start never deletes a picture
// that the history it reads does not name, whatever that history is.
TEST_F(ClipboardStoredFormTest, AStartDeletesNoPicture) {
  const std::string named = "0A1B2C3D-0000-4000-8000-000000000001.png";
  const std::string unnamed = "0A1B2C3D-0000-4000-8000-000000000002.png";
  const std::string naming = std::string(R"([{"id":")") + kID +
                             R"(","date":1,"key":"image:k","content":{"image":{"file":")" + named +
                             R"(","width":1,"height":1}}}])";
  const struct Case {
    const char* name;
    std::optional<std::string> history;  // none: no file; "": a folder in its place
  } cases[] = {
      {"a history naming one picture", naming},
      {"an empty history", std::string("[]")},
      {"missing", std::nullopt},
      {"unreadable", std::string()},
      {"not decodable", std::string(R"([{"id":"7"}])")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    history_.reset();
    fs::remove_all(folder());
    for (const auto& name : {named, unnamed}) write(folder() + "/" + name, "png bytes");
    if (c.history && c.history->empty())
      fs::create_directories(historyFile());
    else if (c.history)
      write(historyFile(), *c.history);
    start();
    std::vector<std::string> left = pngFiles();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{named, unnamed}));
  }
}

// A lost history: its pictures outlive the first start, which saves a new
// history without them, and the next start, which reads that one.
TEST_F(ClipboardStoredFormTest, ThePicturesOfALostHistoryOutliveTwoStarts) {
  const std::string lost = "0A1B2C3D-0000-4000-8000-000000000002.png";
  write(folder() + "/" + lost, "png bytes");
  start();
  copyPicture(png(3, 2, ui::Color::red()));
  advanceBy(0.5s);
  ASSERT_EQ(entries().size(), 1u);
  const std::string kept = entries().front().content.asImage()->file;
  advanceBy(0.5s);
  ASSERT_TRUE(decodeHistory(read(historyFile())).entries);

  restart();
  ASSERT_EQ(entries().size(), 1u);
  std::vector<std::string> left = pngFiles();
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected = {lost, kept};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
}

TEST_F(ClipboardStoredFormTest, ASecondBrokenFileDoesNotReplaceTheFirst) {
  write(historyFile(), "first");
  start();
  write(historyFile(), "second");
  restart();
  EXPECT_EQ(read(folder() + "/history.json.broken"), "first");
  EXPECT_EQ(read(folder() + "/history.json.broken-2"), "second");
}

TEST_F(ClipboardStoredFormTest, AMissingFolderIsMade) {
  fs::remove_all(mac_.home() + "/Library/Application Support");
  start();
  EXPECT_TRUE(fs::is_directory(folder()));
  EXPECT_EQ(history().folder(), folder());
  EXPECT_TRUE(entries().empty());
  copyText("kept");
  advanceBy(1.0s);
  EXPECT_TRUE(fs::exists(historyFile()));
}

TEST_F(ClipboardStoredFormTest, AFolderThatCannotBeMadeLeavesTheHistoryInMemory) {
  write(mac_.home() + "/Library/Application Support/Morvane", "a file where the folder goes");
  start();
  copyText("still kept");
  advanceBy(1.0s);
  ASSERT_EQ(entries().size(), 1u);
  copyPicture(png(3, 3, ui::Color::red()));
  advanceBy(1.0s);
  EXPECT_EQ(entries().size(), 1u) << "a picture whose file cannot be written is dropped";
  EXPECT_EQ(logLines().size(), 2u) << "its read was logged";
  EXPECT_EQ(read(mac_.home() + "/Library/Application Support/Morvane"),
            "a file where the folder goes");
}

TEST_F(ClipboardStoredFormTest, StoredPictureNamesNeverReachOutsideTheFolder) {
  const std::string outside = mac_.home() + "/Documents/precious.png";
  write(outside, "not the history's");
  write(historyFile(),
        std::string(R"([{"id":")") + kID +
            R"(","date":1,"key":"image:x","content":{"image":)"
            R"({"file":"../../../../Documents/precious.png","width":1,"height":1}}}])");
  start();
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_FALSE(history().thumbnail(entries()[0]));
  history().clear();
  EXPECT_TRUE(fs::exists(outside));
}

}  // namespace
}  // namespace strandle
