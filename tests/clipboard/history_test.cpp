// The history's entries: equal content moves to the front instead of
// doubling, at most 200 entries, pictures as PNG files in the clipboard
// folder with thumbnails, removal and clearing with their files, and the
// write-back to the pasteboard, which the next poll captures again.

#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "clipboard_fixture.h"
#include "platform/tiff.h"

namespace strandle {
namespace {

using ClipboardHistoryTest = ClipboardTest;

// Sharing is checked by address: an entry and its copy must give the same string object, so
// copying an entry does not copy 200,000 characters. Equality is checked on separately built
// strings, which no address comparison could call equal.
TEST(ClipboardEntryContent, CopiesShareTheTextAndTextsCompareByTheirCharacters) {
  const auto text = ClipboardEntry::Content::text(std::string(200'000, 'x'));
  const ClipboardEntry entry{"id", {}, {}, text, "text:x"};
  const ClipboardEntry copy = entry;  // as the history's lists and the cards copy it
  EXPECT_EQ(&copy.content.asText()->text.str(), &text.asText()->text.str());
  EXPECT_EQ(copy.content.asText()->text.str().size(), 200'000u);
  EXPECT_EQ(text, ClipboardEntry::Content::text(std::string(200'000, 'x')));
  // Same length as the original and different in the last character, so comparing sizes or a
  // prefix is not enough to tell them apart.
  EXPECT_NE(text, ClipboardEntry::Content::text(std::string(199'999, 'x') + "y"));
  EXPECT_EQ(ClipboardEntry::Content(), ClipboardEntry::Content::text("")) << "empty by default";
}

// Each case copies something, then the blue picture, then the same thing again from another app.
// The repeat must replace the older entry: key and content stay, while id, date and app are new.
TEST_F(ClipboardHistoryTest, CopyingEqualContentAgainMovesItToTheFront) {
  const auto red = png(8, 8, ui::Color::red());
  const auto blue = png(8, 8, ui::Color::rgb(0, 0, 1));
  struct Case {
    const char* name;
    std::function<void()> copySame;
    // The blue picture accounts for one file in each case; the picture case adds the red one,
    // which makes 2 although red is copied twice.
    std::size_t pictureFiles;  // with the blue picture copied in between
  };
  const std::vector<Case> cases = {
      {"text", [&] { copyText("same"); }, 1},
      {"files",
       [&] {
         // The second call writes the files again at the same paths, so the copied URLs are the
         // same both times.
         copyFiles({"same.txt", "other.txt"});
       },
       1},
      {"picture", [&] { copyPicture(red); }, 2},
  };
  start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    history().clear();
    advanceBy(0.5s);
    mac_.activate(kFinder);
    c.copySame();
    advanceBy(0.5s);
    // Blue pushes the first copy to index 1, so the repeat has an entry to move past.
    copyPicture(blue);
    advanceBy(0.5s);
    ASSERT_EQ(entries().size(), 2u);
    // Held by value, because the next capture changes the list that entries() refers to.
    const ClipboardEntry first = entries()[1];

    mac_.activate(kEditor);
    c.copySame();
    advanceBy(0.5s);
    ASSERT_EQ(entries().size(), 2u);
    const ClipboardEntry& again = entries()[0];
    EXPECT_EQ(again.key, first.key);
    EXPECT_EQ(again.content, first.content) << "a picture names the file written the first time";
    EXPECT_NE(again.id, first.id);
    EXPECT_GT(again.date, first.date);
    EXPECT_EQ(again.appID, kEditor);
    EXPECT_EQ(pngFiles().size(), c.pictureFiles) << "one file per distinct picture";
  }
}

TEST_F(ClipboardHistoryTest, PicturesAreKeptAsPNGFilesNamedInTheEntry) {
  start();
  const auto picture = png(640, 480, ui::Color::rgb(0.2, 0.4, 0.6));
  copyPicture(picture);
  advanceBy(0.5s);
  ASSERT_EQ(entries().size(), 1u);
  const auto* image = entries()[0].content.asImage();
  ASSERT_NE(image, nullptr);
  // The name is an upper-case version 4 UUID: the third group starts with 4, the fourth with 8, 9,
  // A or B.
  EXPECT_TRUE(std::regex_match(image->file,
                               std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-"
                                          "[0-9A-F]{12}\\.png")))
      << image->file;
  // The file has a UUID of its own. A repeated copy gets a new entry id but goes on using the
  // first file, so the name cannot be derived from the id.
  EXPECT_NE(image->file, entries()[0].id + ".png");
  EXPECT_EQ(image->width, 640);
  EXPECT_EQ(image->height, 480);
  EXPECT_EQ(pngFiles(), std::vector<std::string>{image->file});
  const std::string stored = read(folder() + "/" + image->file);
  EXPECT_EQ(std::vector<std::uint8_t>(stored.begin(), stored.end()), picture)
      << "the file holds the capture's PNG bytes";
  // The size is whole kilobytes, rounded down by the integer division. The time reads 0 ms because
  // the virtual clock does not move during the capture.
  EXPECT_EQ(logLines().back(), "clipboard: read a 640\u00D7480 picture, " +
                                   std::to_string(picture.size() / 1024) +
                                   " KB as PNG, copied in com.apple.finder in 0 ms");
}

// The longer side is brought down to 600 and the other follows in proportion: 1200x300 is halved
// to 600x150.
TEST_F(ClipboardHistoryTest, ThumbnailsAreAtMost600PixelsAndKept) {
  start();
  copyText("words");
  advanceBy(0.5s);
  copyPicture(png(1200, 300, ui::Color::red()));
  advanceBy(0.5s);
  const ClipboardEntry picture = entries()[0];
  const auto thumbnail = history().thumbnail(picture);
  ASSERT_TRUE(thumbnail);
  EXPECT_EQ(thumbnail->pixelWidth(), 600);
  EXPECT_EQ(thumbnail->pixelHeight(), 150);
  EXPECT_EQ(thumbnail->size(), (base::Size{600, 150}));
  EXPECT_EQ(history().thumbnail(picture), thumbnail) << "made once";
  EXPECT_FALSE(history().thumbnail(entries()[1])) << "a text has none";

  // The entry held by value is still usable after its removal, so the next call would show a
  // thumbnail that had stayed behind.
  history().remove(picture);
  EXPECT_FALSE(history().thumbnail(picture)) << "its file and its thumbnail are gone";
}

TEST_F(ClipboardHistoryTest, APictureFileThatIsNoPictureHasNoThumbnailUntilItIs) {
  start();
  copyPicture(png(10, 10, ui::Color::red()));
  advanceBy(0.5s);
  const ClipboardEntry picture = entries()[0];
  const std::string path = folder() + "/" + picture.content.asImage()->file;
  const std::string good = read(path);
  // The file is spoiled before the first thumbnail is asked for; once made, a thumbnail is kept
  // and the bad bytes would go unnoticed.
  write(path, "not a picture");
  EXPECT_FALSE(history().thumbnail(picture));
  write(path, good);
  EXPECT_TRUE(history().thumbnail(picture)) << "a failure is not remembered";
}

TEST_F(ClipboardHistoryTest, TheHistoryKeeps200EntriesAndDropsTheOldestPicturesFile) {
  start();
  copyPicture(png(5, 5, ui::Color::red()));
  advanceBy(0.5s);
  const ClipboardEntry oldest = entries()[0];
  // 199 different texts on top of the picture make exactly 200 entries. Time advances after each
  // copy, because a copy replaced before the next poll would not be captured.
  for (int i = 1; i <= 199; ++i) {
    copyText("text " + std::to_string(i));
    advanceBy(0.5s);
  }
  ASSERT_EQ(entries().size(), 200u);
  EXPECT_EQ(entries().back(), oldest);
  EXPECT_EQ(pngFiles().size(), 1u);

  // The 201st entry pushes out the picture at the back, which leaves "text 1" as the oldest.
  copyText("text 200");
  advanceBy(0.5s);
  ASSERT_EQ(entries().size(), 200u);
  EXPECT_EQ(entries().front().content, ClipboardEntry::Content::text("text 200"));
  EXPECT_EQ(entries().back().content, ClipboardEntry::Content::text("text 1"));
  EXPECT_TRUE(pngFiles().empty()) << "the trimmed picture's file is deleted";
}

TEST_F(ClipboardHistoryTest, RemoveTakesOneEntryAndClearTakesAllWithTheirPictures) {
  start();
  copyPicture(png(5, 5, ui::Color::red()));
  advanceBy(0.5s);
  copyText("keep me");
  advanceBy(0.5s);
  copyPicture(png(5, 5, ui::Color::rgb(0, 1, 0)));
  advanceBy(0.5s);
  ASSERT_EQ(entries().size(), 3u);
  ASSERT_EQ(pngFiles().size(), 2u);

  // Counts published changes from here on: a removal must reach observers as one change, not one
  // for the entry and another for its file.
  int changes = 0;
  auto watch = history().entries.observe([&](const auto&) { ++changes; });
  // Newest first, the list is green, text, red, so index 2 is the red picture and the green one's
  // file must remain.
  const ClipboardEntry red = entries()[2];
  history().remove(red);
  EXPECT_EQ(changes, 1);
  ASSERT_EQ(entries().size(), 2u);
  EXPECT_EQ(entries()[1].content, ClipboardEntry::Content::text("keep me"));
  EXPECT_EQ(pngFiles(), std::vector<std::string>{entries()[0].content.asImage()->file});

  history().clear();
  EXPECT_TRUE(entries().empty());
  EXPECT_TRUE(pngFiles().empty());
  // The save comes 0.5 s after the last change; an emptied history is stored as an empty array.
  advanceBy(0.5s);
  EXPECT_EQ(read(historyFile()), "[]");
}

TEST_F(ClipboardHistoryTest, AWriteBackIsCapturedAgainWithTheEntrysApp) {
  start();
  mac_.activate(kEditor);
  copyText("from the editor");
  advanceBy(0.5s);
  copyText("later");
  advanceBy(0.5s);
  // With the Finder in front, a capture that took its app from the workspace would name the Finder
  // and fail the check below.
  mac_.activate(kFinder);

  const ClipboardEntry entry = entries()[1];
  history().paste(entry);
  EXPECT_EQ(board().string(platform::pbtype::kString), "from the editor");
  advanceBy(0.5s);
  ASSERT_EQ(entries().size(), 2u);
  EXPECT_EQ(entries()[0].key, entry.key);
  EXPECT_EQ(entries()[0].appID, kEditor) << "not the frontmost Finder";
  EXPECT_NE(entries()[0].id, entry.id);

  // A change by another app afterwards is the front app's again.
  copyText("mine");
  // The app carried over by the write-back holds for that one change and must not stick to the
  // next.
  advanceBy(0.5s);
  EXPECT_EQ(entries()[0].appID, kFinder);
}

TEST_F(ClipboardHistoryTest, APictureWrittenBackIsTheSamePicture) {
  start();
  copyPicture(png(30, 20, ui::Color::rgb(0.5, 0.25, 0.75)));
  advanceBy(0.5s);
  copyText("between");
  advanceBy(0.5s);
  const ClipboardEntry picture = entries()[1];
  history().paste(picture);
  advanceBy(0.5s);
  ASSERT_EQ(entries().size(), 2u);
  // Content includes the file name, so equality also shows that the recapture used the existing
  // file.
  EXPECT_EQ(entries()[0].content, picture.content);
  EXPECT_EQ(pngFiles().size(), 1u);

  // Its file gone, nothing is written and what lies on the pasteboard stays.
  fs::remove(folder() + "/" + picture.content.asImage()->file);
  // No time passes after this copy, so the text is not captured yet and entries()[0] is still the
  // picture whose file was removed.
  copyText("still here");
  // Clearing the pasteboard would raise the count too, so an equal count shows that the missing
  // file was noticed before anything was touched.
  const auto count = board().changeCount();
  EXPECT_FALSE(history().paste(entries()[0]));
  EXPECT_EQ(board().changeCount(), count);
  EXPECT_EQ(board().string(platform::pbtype::kString), "still here");
}

TEST_F(ClipboardHistoryTest, APictureCopiedAsTIFFIsKeptAsPNG) {
  start();
  const ui::Bitmap picture = ui::Bitmap::solid({12, 8}, ui::Color::rgb(0.2, 0.4, 0.6));
  platform::Image image{picture.pixelWidth(), picture.pixelHeight(), {}};
  // Pixels go in row by row, from the first row on, as the image's flat list expects.
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) image.pixels.push_back(picture.rawPixel(x, y));
  const auto tiff = platform::encodeTIFF(image);
  ASSERT_TRUE(tiff);
  copy({{{platform::pbtype::kTIFF, *tiff}}});
  advanceBy(0.5s);
  ASSERT_EQ(entries().size(), 1u);
  const auto* stored = entries()[0].content.asImage();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->width, 12);
  EXPECT_EQ(stored->height, 8);
  const auto file = read(folder() + "/" + stored->file);
  const auto decoded = ui::Bitmap::decodePNG(std::vector<std::uint8_t>(file.begin(), file.end()));
  ASSERT_TRUE(decoded);
  // The colours must match exactly: neither the TIFF reading nor the PNG writing may shift them.
  EXPECT_EQ(decoded->rawPixel(5, 5), picture.rawPixel(5, 5));

  // Bytes that only claim to be TIFF are no picture.
  copy({{{platform::pbtype::kTIFF, bytes("II*\0garbage")}}});
  advanceBy(0.5s);
  EXPECT_EQ(entries().size(), 1u);
}

TEST_F(ClipboardHistoryTest, FilesWrittenBackAreOnlyThoseThatStillExist) {
  start();
  const auto paths = copyFiles({"here.txt", "gone.txt"});
  advanceBy(0.5s);
  fs::remove(paths[1]);
  history().paste(entries()[0]);
  ASSERT_EQ(board().items().size(), 1u);
  EXPECT_EQ(board().data(platform::pbtype::kFileURL),
            bytes(platform::Platform::current().fileSystem().fileURLString(paths[0])));
  advanceBy(0.5s);
  // The key is built from the paths on the pasteboard, so the write-back of one file out of two
  // gets a key of its own and does not count as a repeat of the two-file entry.
  EXPECT_EQ(entries()[0].key, "files:" + paths[0]);

  // None left: nothing is written; the pasteboard keeps what it had.
  fs::remove(paths[0]);
  // A copy of the whole list, to compare after another poll has had its chance to capture
  // something.
  const auto before = entries();
  const auto count = board().changeCount();
  EXPECT_FALSE(history().paste(entries()[0]));
  EXPECT_EQ(board().changeCount(), count);
  EXPECT_EQ(board().data(platform::pbtype::kFileURL),
            bytes(platform::Platform::current().fileSystem().fileURLString(paths[0])));
  advanceBy(0.5s);
  EXPECT_EQ(entries(), before);
}

// Deletion is driven through clear() here. Each case stores a history whose one picture entry
// names the given file, and the file may go only if its name has the exact form the history
// writes.
TEST_F(ClipboardHistoryTest, TrimmingDeletesOnlyPictureFilesOfTheHistorysOwnNaming) {
  struct Case {
    const char* name;
    bool deleted;
  };
  // The near misses differ in one respect each: lower-case digits, an extra extension, or a
  // misplaced dash in a name of the right length.
  const Case cases[] = {
      {"0F8C2E5A-1B3D-4C6E-9A7B-2D4F6A8C0E1B.png", true},
      {"history.json.broken", false},
      {"history.json", false},
      {"0f8c2e5a-1b3d-4c6e-9a7b-2d4f6a8c0e1b.png", false},  // not the form written
      {"0F8C2E5A-1B3D-4C6E-9A7B-2D4F6A8C0E1B.png.bak", false},
      {"0F8C2E5A1B3D-4C6E-9A7B-2D4F6A8C0E1B-.png", false},
      {"notes.png", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case's clear() left a save pending, so that history is dropped before its
    // folder is emptied.
    history_.reset();
    fs::remove_all(folder());
    // Written before the history on purpose: in the "history.json" case both writes go to the same
    // path, and the JSON must be what remains there.
    write(folder() + "/" + c.name, "bytes the user keeps");
    write(historyFile(),
          std::string(R"([{"id":"6B1F4B8E-5C11-4C0B-8E55-0A1B2C3D4E5F","date":1,"key":"image:x",)"
                      R"("content":{"image":{"file":")") +
              c.name + R"(","width":1,"height":1}}}])");
    start();
    ASSERT_EQ(entries().size(), 1u);
    history().clear();
    // Checked before time advances. A later save would write history.json again and hide that
    // clear() had deleted it.
    EXPECT_EQ(fs::exists(folder() + "/" + c.name), !c.deleted);
  }
}

}  // namespace
}  // namespace strandle
