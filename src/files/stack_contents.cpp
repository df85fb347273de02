/*
 * Lists a folder, orders its entries by the stack's arrangement and cuts the result into sections.
 * stackFiles reads the directory into an EntryCollector, sortedOrder turns the collected facts
 * into a list of indexes, and the StackFile objects are then built directly in final order.
 * sortStackFiles uses the same sortedOrder for files that exist already. For date arrangements
 * stackSections hands the files to dateSections, which depends on their newest-first order and
 * asks sectionTitle for the title and start of each section it opens.
 */
#include "files/stack_contents.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <string_view>
#include <unordered_map>

#include "base/main_thread.h"
#include "files/key_order.h"
#include "platform/files.h"
#include "platform/natural_order.h"
#include "platform/platform.h"

namespace strandle {

namespace {

// Stands for a missing date, so that newest first puts undated files last. It is the negated max()
// because min() of a double is the smallest positive normal value, not the lowest one.
constexpr base::Date kDistantPast{-std::numeric_limits<double>::max()};
constexpr base::Date kDistantFuture{std::numeric_limits<double>::max()};

bool isDateArrangement(StackArrangement a) {
  return a == StackArrangement::dateAdded || a == StackArrangement::dateModified ||
         a == StackArrangement::dateCreated;
}

// By name or kind the modification date is merely carried along with the file; the order does not
// use it.
std::optional<base::Date> dateFor(StackArrangement a, const platform::FileResources& r) {
  switch (a) {
    case StackArrangement::dateAdded:
      // Because of this fallback, stackFiles asks for the creation date too when it sorts by date
      // added.
      return r.addedToDirectoryDate ? r.addedToDirectoryDate : r.creationDate;
    case StackArrangement::dateCreated:
      return r.creationDate;
    case StackArrangement::name:
    case StackArrangement::dateModified:
    case StackArrangement::kind:
      return r.contentModificationDate;
  }
  return std::nullopt;
}

// The ranks of the entries' kinds: kinds that collate equal share a rank, so
// that their files keep the name order between them.
template <class KindOf>
std::vector<std::uint32_t> kindRanks(std::size_t count, KindOf kindOf) {
  // The keys are views of the caller's strings, which must stay unchanged until the ranks are
  // done.
  std::unordered_map<std::string_view, std::uint32_t> distinct;
  std::vector<std::uint32_t> ranks(count);
  // Entries first get the number of their distinct kind in order of appearance. The size is read
  // before the insertion, so the first kind is number 0. The kinds PDF, Image, PDF give 0, 1, 0.
  for (std::size_t i = 0; i < count; ++i)
    ranks[i] =
        distinct.try_emplace(kindOf(i), static_cast<std::uint32_t>(distinct.size())).first->second;
  std::vector<std::pair<std::string, std::uint32_t>> keys;  // key, distinct index
  for (const auto& [kind, at] : distinct) keys.emplace_back(platform::naturalSortKey(kind), at);
  std::sort(keys.begin(), keys.end());
  std::vector<std::uint32_t> rankOf(keys.size());
  std::uint32_t rank = 0;
  // The rank rises only where the sort key changes. With Image sorted before PDF, rankOf becomes
  // {1, 0}, and the entries PDF, Image, PDF end with the ranks 1, 0, 1.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i > 0 && keys[i].first != keys[i - 1].first) ++rank;
    rankOf[keys[i].second] = rank;
  }
  for (std::uint32_t& r : ranks) r = rankOf[r];
  return ranks;
}

// The order of `count` entries under `arrangement`, as indexes into them;
// `nameOf`, `kindOf` and `dateOf` read an entry's facts.
template <class NameOf, class KindOf, class DateOf>
std::vector<std::uint32_t> sortedOrder(StackArrangement arrangement, std::size_t count,
                                       NameOf nameOf, KindOf kindOf, DateOf dateOf) {
  if (isDateArrangement(arrangement)) {
    std::vector<std::uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0u);
    // The comparison is strict and the sort stable, so entries with equal dates, or with none,
    // keep the order they came in.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      return dateOf(a).value_or(kDistantPast) > dateOf(b).value_or(kDistantPast);
    });
    return order;
  }
  // One collation key per name, all in one buffer, instead of collating on
  // every comparison: the same order, a fraction of the work.
  const std::vector<std::uint32_t> ranks = arrangement == StackArrangement::kind
                                               ? kindRanks(count, kindOf)
                                               : std::vector<std::uint32_t>();
  std::string keys;
  keys.reserve(count * 32);
  std::vector<std::uint32_t> starts(count + 1);
  for (std::size_t i = 0; i < count; ++i) {
    starts[i] = static_cast<std::uint32_t>(keys.size());
    platform::appendNaturalSortKey(nameOf(i), keys);
  }
  starts[count] = static_cast<std::uint32_t>(keys.size());
  // By name the ranks are empty, which keyOrder takes as no groups at all. By kind the rank
  // decides first and the name key orders the files within it.
  return keyOrder(keys, starts, ranks);
}

// A listing's entries as they are read, kept small until their order is
// known: the names in one buffer, the few facts beside them. The files are
// made afterwards, in their order, each once: between the listing's calls
// into the system, any more work per entry costs twice as much.
class EntryCollector final : public platform::DirectoryVisitor {
 public:
  explicit EntryCollector(StackArrangement arrangement) : arrangement_(arrangement) {}

  struct Entry {
    std::uint32_t nameStart;
    std::uint32_t nameLength;
    std::int64_t size;  // when `hasSize`
    base::Date date;    // when `hasDate`
    bool isDirectory;
    bool hasSize;
    bool hasDate;
  };

  // The count only sizes the buffers; a wrong one costs memory or a reallocation, not entries.
  void expectEntries(std::size_t count) override {
    entries.reserve(count);
    names.reserve(count * 24);
  }
  void visit(platform::FileResources& r) override {
    // The start is the buffer's length before the name is appended, so the entry must be made
    // first. After a first name of 5 bytes, the second starts at 5.
    Entry e{static_cast<std::uint32_t>(names.size()),
            static_cast<std::uint32_t>(r.name.size()),
            0,
            {},
            r.isDirectory,
            false,
            false};
    names += r.name;
    if (r.valuesRead) {
      if (r.isRegularFile && r.fileSize) e.hasSize = true, e.size = *r.fileSize;
      if (const auto date = dateFor(arrangement_, r)) e.hasDate = true, e.date = *date;
      if (arrangement_ == StackArrangement::kind)
        kinds.push_back(std::move(r.localizedTypeDescription));
    } else if (arrangement_ == StackArrangement::kind) {
      // An empty kind keeps kinds in step with entries, since both are read with the same index.
      kinds.emplace_back();
    }
    entries.push_back(e);
  }

  // The view points into names, which may move while it grows, so it is to be used once the
  // listing is complete.
  std::string_view name(std::size_t i) const {
    return std::string_view(names).substr(entries[i].nameStart, entries[i].nameLength);
  }
  std::optional<base::Date> date(std::size_t i) const {
    return entries[i].hasDate ? std::optional(entries[i].date) : std::nullopt;
  }

  std::vector<Entry> entries;
  std::string names;
  std::vector<std::string> kinds;  // by kind only

 private:
  const StackArrangement arrangement_;
};

}  // namespace

std::vector<StackFile> stackFiles(const StackItem& stack) {
  expectMainThread("stackFiles");
  const StackArrangement a = stack.arrangement;
  platform::ResourceKeys keys;
  keys.addedToDirectoryDate = a == StackArrangement::dateAdded;
  keys.creationDate = a == StackArrangement::dateAdded || a == StackArrangement::dateCreated;
  keys.localizedTypeDescription = a == StackArrangement::kind;
  const std::string path = stack.url.path();
  EntryCollector listed(a);
  // A folder that cannot be listed looks to callers just like an empty one.
  if (!platform::Platform::current().fileSystem().contentsOfDirectory(path, keys, listed))
    return {};
  const std::size_t count = listed.entries.size();
  const std::vector<std::uint32_t> order = sortedOrder(
      a, count, [&](std::size_t i) { return listed.name(i); },
      [&](std::size_t i) -> std::string_view { return listed.kinds[i]; },
      [&](std::size_t i) { return listed.date(i); });
  EntryURLs urls(FileURL::fromPath(path, true));
  std::vector<StackFile> files;
  files.reserve(count);
  // The entries are read in their sorted order, all over the listing: each
  // is fetched some files ahead, and its name a few after.
  constexpr std::size_t kEntryAhead = 16, kNameAhead = 8;
  for (std::size_t k = 0; k < count; ++k) {
    if (k + kEntryAhead < count) __builtin_prefetch(&listed.entries[order[k + kEntryAhead]]);
    if (k + kNameAhead < count)
      __builtin_prefetch(listed.names.data() + listed.entries[order[k + kNameAhead]].nameStart);
    const std::uint32_t i = order[k];
    const auto& e = listed.entries[i];
    const std::string_view name = listed.name(i);
    StackFile& f = files.emplace_back();
    f.url = urls(name, e.isDirectory);
    f.fileName = name;
    // The kind can be moved out because the sort is over and each index appears once in the order.
    if (!listed.kinds.empty()) f.kind = std::move(listed.kinds[i]);
    f.date = listed.date(i);
    if (e.hasSize) f.size = e.size;
  }
  return files;
}

bool areInIncreasingOrder(StackArrangement arrangement, const StackFile& a, const StackFile& b) {
  expectMainThread("areInIncreasingOrder");
  if (isDateArrangement(arrangement))
    return a.date.value_or(kDistantPast) > b.date.value_or(kDistantPast);
  if (arrangement == StackArrangement::kind && a.kind != b.kind)
    return platform::localizedStandardCompare(a.kind, b.kind) < 0;
  return platform::localizedStandardCompare(a.fileName, b.fileName) < 0;
}

void sortStackFiles(StackArrangement arrangement, std::vector<StackFile>& files) {
  expectMainThread("sortStackFiles");
  std::vector<std::uint32_t> order = sortedOrder(
      arrangement, files.size(),
      [&](std::size_t i) -> std::string_view { return files[i].fileName; },
      [&](std::size_t i) -> std::string_view { return files[i].kind; },
      [&](std::size_t i) { return files[i].date; });
  // Each file moved once, straight to its place, along the cycles of the
  // order: no second list of files. A placed index is marked as its own.
  for (std::size_t start = 0; start < order.size(); ++start) {
    if (order[start] == start) continue;
    // With files A, B, C and the order {2, 0, 1}, A is held, C moves to place 0, B to place 2, and
    // A goes to place 1, giving C, A, B. The later starts 1 and 2 are then marked as placed and
    // skipped.
    StackFile held = std::move(files[start]);
    std::size_t at = start;
    for (;;) {
      // The source index must be read before the next line overwrites it with the mark.
      const std::size_t from = order[at];
      order[at] = static_cast<std::uint32_t>(at);
      if (from == start) {
        files[at] = std::move(held);
        break;
      }
      files[at] = std::move(files[from]);
      at = from;
    }
  }
}

std::vector<StackSection> stackSections(const StackItem& stack) {
  return stackSections(stack, base::Date::now(), platform::Calendar::current());
}

std::vector<StackSection> stackSections(const StackItem& stack, base::Date now,
                                        const platform::Calendar& calendar) {
  std::vector<StackFile> files = stackFiles(stack);
  // No files give no sections, rather than one untitled empty section.
  if (files.empty()) return {};
  if (!isDateArrangement(stack.arrangement)) {
    // Moved in: a braced list would copy every file.
    std::vector<StackSection> one;
    one.push_back(StackSection{std::nullopt, std::move(files)});
    return one;
  }
  return dateSections(files, now, calendar);
}

std::vector<StackSection> dateSections(const std::vector<StackFile>& files, base::Date now,
                                       const platform::Calendar& calendar) {
  std::vector<StackSection> sections;
  base::Date boundary = kDistantFuture;
  for (const StackFile& f : files) {
    const base::Date d = f.date.value_or(kDistantPast);
    // The boundary is the start of the open section. As dates only fall along the list, a file on
    // or after it belongs there. Undated files meet a boundary of kDistantPast with an equal date,
    // so they gather in one section.
    if (!sections.empty() && d >= boundary) {
      sections.back().files.push_back(f);
      continue;
    }
    auto [title, start] = sectionTitle(f.date, now, calendar);
    boundary = start;
    sections.push_back(StackSection{std::move(title), {f}});
  }
  return sections;
}

std::pair<std::string, base::Date> sectionTitle(std::optional<base::Date> date, base::Date now,
                                                const platform::Calendar& calendar) {
  if (!date) return {"No Date", kDistantPast};
  const base::Date today = calendar.startOfDay(now);
  static const std::pair<const char*, int> kRelative[] = {
      {"Today", 0}, {"Yesterday", 1}, {"Previous 7 Days", 7}, {"Previous 30 Days", 30}};
  // The first bound that the date reaches wins, so the rows must run from newest to oldest. On 15
  // June the bounds are 15 June, 14 June, 8 June and 16 May, each at the start of the day. A date
  // in the future counts as Today.
  for (const auto& [title, days] : kRelative) {
    const base::Date bound = calendar.addingDays(today, -days).value_or(today);
    if (*date >= bound) return {title, bound};
  }
  // A month's name alone is clear only within the current year. On 15 June, 20 April falls under
  // April, starting on 1 April, while a date in an earlier year falls under that year's number. If
  // the calendar gives no start, the section starts at the date itself.
  if (calendar.year(*date) == calendar.year(now))
    return {calendar.monthName(*date), calendar.startOfMonth(*date).value_or(*date)};
  return {std::to_string(calendar.year(*date)), calendar.startOfYear(*date).value_or(*date)};
}

}  // namespace strandle
