// A stack's listing on real files: what is listed and with which facts, the
// order of each arrangement (the natural name order with accents and
// numbers, kinds, dates newest first) and the date sections around their
// boundaries.

#include <algorithm>
#include <vector>

#include "files/stack_contents.h"
#include "files_fixture.h"
#include "platform/natural_order.h"

namespace strandle {
namespace {

// Uses EXPECT because an ASSERT needs a function returning void. Text that does not parse records
// a failure, and d is returned as the parse left it.
base::Date at(const char* iso) {
  base::Date d;
  EXPECT_TRUE(base::Date::parseISO8601(iso, d)) << iso;
  return d;
}

const base::Date kNow = at("2026-06-15T12:00:00Z");
// Midnight in UTC, the start of kNow's day under kUTC. The date tests count their offsets from
// here, so one second less is already yesterday.
const base::Date kToday = at("2026-06-15T00:00:00Z");
const platform::Calendar kUTC("UTC", "en_US");

class StackContentsTest : public FilesTest {
 protected:
  // Only builds the description and never touches the disk, so a test may name a folder that does
  // not exist or a plain file.
  StackItem stack(const std::string& folder, StackArrangement arrangement) {
    return StackItem{FileURL::fromPath(home() + "/" + folder, true), arrangement,
                     StackLayout::grid};
  }
  static std::vector<std::string> names(const std::vector<StackFile>& files) {
    std::vector<std::string> out;
    for (const auto& f : files) out.push_back(f.fileName);
    return out;
  }
  // "Title: a, b" per section.
  static std::vector<std::string> outline(const std::vector<StackSection>& sections) {
    std::vector<std::string> out;
    for (const auto& s : sections) {
      // Names are joined by single spaces and may contain spaces themselves: "Today: tomorrow
      // start of today" holds two files, "tomorrow" and "start of today". A section without a
      // title starts with "(none):".
      std::string line = s.title.value_or("(none)") + ":";
      for (const auto& f : s.files) line += " " + f.fileName;
      out.push_back(line);
    }
    return out;
  }
};

TEST_F(StackContentsTest, ByNameListsVisibleEntriesInNaturalOrder) {
  makeFile("S/Item 10.txt", 5);
  makeFile("S/item 2.txt", 0);
  makeFile("S/zeta.txt");
  makeFile("S/\u00C1pfel.txt");
  makeFile("S/apfel 1.txt");
  makeFile("S/.hidden");
  makeFolder("S/Folder");
  // The target is a 3-byte file, yet the link is expected without a size below: a link does not
  // report its target's size.
  fs::create_symlink(home() + "/S/zeta.txt", home() + "/S/link");

  const auto files = stackFiles(stack("S", StackArrangement::name));
  // Byte order would give Folder, "Item 10.txt", "apfel 1.txt", "item 2.txt", link, zeta and the
  // accented name last. Natural order ignores case here, keeps the accented letter beside the
  // plain one and reads 2 as less than 10.
  EXPECT_EQ(names(files),
            (std::vector<std::string>{"apfel 1.txt", "\u00C1pfel.txt", "Folder", "item 2.txt",
                                      "Item 10.txt", "link", "zeta.txt"}));
  const auto find = [&](const std::string& name) {
    // Returns a copy. The name must be in the list, since the iterator is dereferenced directly.
    return *std::find_if(files.begin(), files.end(),
                         [&](const StackFile& f) { return f.fileName == name; });
  };
  EXPECT_EQ(find("Item 10.txt").size, 5);
  EXPECT_EQ(find("item 2.txt").size, 0);  // an empty file has a size
  EXPECT_EQ(find("Folder").size, std::nullopt);
  EXPECT_EQ(find("link").size, std::nullopt);
  EXPECT_EQ(find("Folder").url.absoluteString.back(), '/');
  EXPECT_EQ(find("Item 10.txt").url.path(), home() + "/S/Item 10.txt");
  EXPECT_TRUE(find("zeta.txt").kind.empty());  // only sorting by kind reads it
  EXPECT_TRUE(find("zeta.txt").date.has_value());

  const auto sections = stackSections(stack("S", StackArrangement::name), kNow, kUTC);
  // ASSERT, because sections[0] is read next and must exist.
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(sections[0].title, std::nullopt);
  EXPECT_EQ(sections[0].files, files);
}

TEST_F(StackContentsTest, ByKindGroupsKindsThenNamesByValue) {
  makeFile("K/Report 10.pdf");
  makeFile("K/notes.txt");
  makeFile("K/Report 2.pdf");
  makeFolder("K/Photos");
  const auto files = stackFiles(stack("K", StackArrangement::kind));
  // By name alone notes.txt would come first. The kind decides before the name, and within the PDF
  // kind 2 still comes before 10.
  EXPECT_EQ(names(files),
            (std::vector<std::string>{"Photos", "Report 2.pdf", "Report 10.pdf", "notes.txt"}));
  EXPECT_EQ(files[0].kind, "Folder");
  EXPECT_EQ(files[1].kind, "PDF document");
}

// The sort compares the first bytes of each name's collation key in place
// and the rest only for names that begin alike: names that differ far in,
// only by an accent or case, or that begin one another must still come out
// in the collation's order, equal ones in the order given.
TEST(StackSortTest, NamesThatBeginAlikeSortAsTheyCollate) {
  const std::string stem = "Quarterly report for the northern region";
  const std::string longName(300, 'x');  // longer than any name on disk
  // The stem is 40 characters long, so names built on it differ only after that. The order of this
  // list matters too: names that collate equal must come out as they stand here.
  const std::vector<std::string> names = {
      stem + " 10.pdf",
      stem + " 2.pdf",
      stem + ".pdf",
      "quarterly report for the northern region 2.pdf",
      stem + " 2.pdf.zip",
      "Quarterly report for the northern r\u00E9gion 2.pdf",
      longName + "b",
      longName + "a",
      longName,
      "a",
      "\u00E1",
      "A",
      "7",
      "007",
      "bad \xff name",
      "bad \xfe name",
  };
  std::vector<StackFile> files;
  for (const std::string& name : names)
    files.push_back({FileURL::fromPath("/x/" + name), name, "", std::nullopt, std::nullopt});
  // The reference order comes from the platform's comparison of whole names. The sort must be
  // stable, or ties could differ from the order given.
  std::vector<std::string> expected = names;
  std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
    return platform::localizedStandardCompare(a, b) < 0;
  });
  sortStackFiles(StackArrangement::name, files);
  std::vector<std::string> sorted;
  for (const auto& f : files) sorted.push_back(f.fileName);
  EXPECT_EQ(sorted, expected);
  // Equal names keep the order they were given in.
  const auto at = [&](const std::string& name) {
    // Position in the sorted list; hides the date parser of the same name inside this test.
    return std::find(sorted.begin(), sorted.end(), name) - sorted.begin();
  };
  // Here the capital comes first, in the next check the small letter does. No fixed rule for case
  // gives both, only ties left in the order given.
  EXPECT_LT(at(stem + " 2.pdf"), at("quarterly report for the northern region 2.pdf"));
  EXPECT_LT(at("a"), at("A"));
  EXPECT_LT(at("7"), at("007"));
}

// Kinds that differ only in case collate equal: their files go by name.
TEST(StackSortTest, KindsThatCollateEqualKeepTheNameOrder) {
  std::vector<StackFile> files;
  // Given neither in name nor in kind order. If case separated the kinds, byte order would put
  // b.pdf and c.pdf before a.pdf.
  for (const auto& [name, kind] :
       std::vector<std::pair<std::string, std::string>>{{"b.pdf", "PDF document"},
                                                        {"Photos", "Folder"},
                                                        {"a.pdf", "pdf document"},
                                                        {"c.pdf", "PDF document"}})
    files.push_back({FileURL::fromPath("/x/" + name), name, kind, std::nullopt, std::nullopt});
  sortStackFiles(StackArrangement::kind, files);
  std::vector<std::string> sorted;
  for (const auto& f : files) sorted.push_back(f.fileName);
  EXPECT_EQ(sorted, (std::vector<std::string>{"Photos", "a.pdf", "b.pdf", "c.pdf"}));
}

TEST_F(StackContentsTest, AnEmptyOrMissingFolderHasNoSections) {
  makeFolder("Empty");
  // The folder is not empty on disk, but its one entry is hidden, so no section may appear, not
  // even an empty one.
  makeFile("Empty/.DS_Store");
  EXPECT_TRUE(stackSections(stack("Empty", StackArrangement::dateAdded), kNow, kUTC).empty());
  EXPECT_TRUE(stackSections(stack("Missing", StackArrangement::name), kNow, kUTC).empty());
  makeFile("plain.txt");
  EXPECT_TRUE(stackSections(stack("plain.txt", StackArrangement::name), kNow, kUTC).empty());
}

TEST_F(StackContentsTest, DateSectionsAroundTheirBoundaries) {
  struct Row {
    const char* name;
    base::Date modified;
  };
  // Each limit belongs to the newer section: exactly seven days back is 8 June 00:00 and still
  // "Previous 7 Days", one second more is not. Thirty days back is 16 May, which stays out of the
  // "May" section; 40 and 45 days back are 6 and 1 May.
  const Row rows[] = {
      {"start of today", kToday},
      {"a second before", kToday.adding(base::Seconds(-1))},
      {"seven days", kToday.adding(base::Seconds(-7 * 86400))},
      {"seven days and a second", kToday.adding(base::Seconds(-7 * 86400 - 1))},
      {"thirty days", kToday.adding(base::Seconds(-30 * 86400))},
      {"tomorrow", kNow.adding(base::Seconds(86400))},
      {"forty days", kToday.adding(base::Seconds(-40 * 86400))},
      {"forty-five days", kToday.adding(base::Seconds(-45 * 86400))},
      {"january", at("2026-01-02T08:00:00Z")},
      {"last year", at("2025-12-31T23:00:00Z")},
      {"long ago", at("2019-03-01T00:00:00Z")},
  };
  // The date is set after the file is written, since writing would change it again.
  for (const Row& r : rows) setModified(makeFile(std::string("D/") + r.name), r.modified);

  // A future date counts as today. Older dates of the same year go by month and earlier years by
  // number, so 31 December is "2025" though less than six months past.
  EXPECT_EQ(outline(stackSections(stack("D", StackArrangement::dateModified), kNow, kUTC)),
            (std::vector<std::string>{
                "Today: tomorrow start of today",
                "Yesterday: a second before",
                "Previous 7 Days: seven days",
                "Previous 30 Days: seven days and a second thirty days",
                "May: forty days forty-five days",
                "January: january",
                "2025: last year",
                "2019: long ago",
            }));
}

TEST_F(StackContentsTest, DateAddedFallsBackToCreationAndMonthsFollowTheLocale) {
  const std::string added = makeFile("A/added");
  // Added today but created in 2020, so the two arrangements must place this file in different
  // sections.
  setAdded(added, kToday.adding(base::Seconds(60)));
  setCreated(added, at("2020-01-01T00:00:00Z"));
  const std::string created = makeFile("A/created only");
  // An hour before midnight on 14 June, with no added date set: sorting by date added has to use
  // the creation date.
  setCreated(created, kToday.adding(base::Seconds(-3600)));
  const std::string may = makeFile("A/may");
  setAdded(may, at("2026-05-01T12:00:00Z"));
  setCreated(may, at("2026-05-01T12:00:00Z"));

  EXPECT_EQ(outline(stackSections(stack("A", StackArrangement::dateAdded), kNow, kUTC)),
            (std::vector<std::string>{"Today: added", "Yesterday: created only", "May: may"}));
  EXPECT_EQ(outline(stackSections(stack("A", StackArrangement::dateCreated), kNow, kUTC)),
            (std::vector<std::string>{"Yesterday: created only", "May: may", "2020: added"}));
  const platform::Calendar german("Europe/Berlin", "de_DE");
  // Only the last section is compared. In Berlin "created only" falls at 01:00 on 15 June, so the
  // sections before it need not match those in UTC.
  EXPECT_EQ(outline(stackSections(stack("A", StackArrangement::dateAdded), kNow, german)).back(),
            "Mai: may");
}

TEST_F(StackContentsTest, FilesWithoutADateComeLastUnderNoDate) {
  // Built by hand, with nothing on disk. The file without a date is given first, so its last place
  // must come from the sort.
  std::vector<StackFile> files = {
      {FileURL::fromPath("/x/none"), "none", "", std::nullopt, std::nullopt},
      {FileURL::fromPath("/x/old"), "old", "", at("2020-05-05T00:00:00Z"), 1},
      {FileURL::fromPath("/x/new"), "new", "", kNow, 1},
  };
  sortStackFiles(StackArrangement::dateModified, files);
  EXPECT_EQ(names(files), (std::vector<std::string>{"new", "old", "none"}));
  // dateSections receives the list already sorted, newest first.
  EXPECT_EQ(outline(dateSections(files, kNow, kUTC)),
            (std::vector<std::string>{"Today: new", "2020: old", "No Date: none"}));
  EXPECT_EQ(sectionTitle(std::nullopt, kNow, kUTC).first, "No Date");
}

}  // namespace
}  // namespace strandle
