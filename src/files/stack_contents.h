#pragma once
// What a folder's stack shows: the folder's visible entries with the few
// facts each needs (name, kind, the date of the stack's order, size), sorted
// by the stack's arrangement, and cut into titled date sections ("Today",
// "Yesterday", "Previous 7 Days", "Previous 30 Days", the months of this
// year, earlier years, "No Date") for the three date orders. Computed afresh
// on every call; the folder is read once per call. Main thread.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/time.h"
#include "files/file_url.h"
#include "files/stack_item.h"
#include "platform/calendar.h"

namespace strandle {

// One entry of a stack's folder. Identity: `url`.
struct StackFile {
  FileURL url;
  std::string fileName;              // the name on disk, extension included
  std::string kind;                  // the kind text when sorted by kind; empty otherwise
  std::optional<base::Date> date;    // the date of the stack's arrangement
  std::optional<std::int64_t> size;  // regular files only
  friend bool operator==(const StackFile&, const StackFile&) = default;
};

// Files under an optional title. Identity: the title, or "" without one.
struct StackSection {
  std::optional<std::string> title;
  std::vector<StackFile> files;
  std::string id() const { return title.value_or(""); }
  friend bool operator==(const StackSection&, const StackSection&) = default;
};

// The stack's files, sorted; none when the folder cannot be listed.
std::vector<StackFile> stackFiles(const StackItem& stack);
// Whether `a` goes before `b` under `arrangement`: dates newest first
// (missing ones last), names in the file manager's natural order, kinds
// by name within a kind.
bool areInIncreasingOrder(StackArrangement arrangement, const StackFile& a, const StackFile& b);
// The files sorted in place, as areInIncreasingOrder orders them (stable).
void sortStackFiles(StackArrangement arrangement, std::vector<StackFile>& files);
// The stack's sections: one untitled section by name or kind, date sections
// otherwise (with the current date and calendar); none for no files.
std::vector<StackSection> stackSections(const StackItem& stack);
std::vector<StackSection> stackSections(const StackItem& stack, base::Date now,
                                        const platform::Calendar& calendar);
// Sorted files grouped into date sections.
std::vector<StackSection> dateSections(const std::vector<StackFile>& files, base::Date now,
                                       const platform::Calendar& calendar);
// The section title of a date and the date its section starts at.
std::pair<std::string, base::Date> sectionTitle(std::optional<base::Date> date, base::Date now,
                                                const platform::Calendar& calendar);

}  // namespace strandle
