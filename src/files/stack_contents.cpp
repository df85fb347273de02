#include "files/stack_contents.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>

#include "base/main_thread.h"
#include "platform/files.h"
#include "platform/natural_order.h"
#include "platform/platform.h"

namespace strandle {

namespace {

constexpr base::Date kDistantPast{-std::numeric_limits<double>::max()};
constexpr base::Date kDistantFuture{std::numeric_limits<double>::max()};

bool isDateArrangement(StackArrangement a) {
  return a == StackArrangement::dateAdded || a == StackArrangement::dateModified ||
         a == StackArrangement::dateCreated;
}

std::optional<base::Date> dateFor(StackArrangement a, const platform::FileResources& r) {
  switch (a) {
    case StackArrangement::dateAdded:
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

}  // namespace

std::vector<StackFile> stackFiles(const StackItem& stack) {
  expectMainThread("stackFiles");
  const StackArrangement a = stack.arrangement;
  platform::ResourceKeys keys;
  keys.addedToDirectoryDate = a == StackArrangement::dateAdded;
  keys.creationDate = a == StackArrangement::dateAdded || a == StackArrangement::dateCreated;
  keys.localizedTypeDescription = a == StackArrangement::kind;
  auto listing =
      platform::Platform::current().fileSystem().contentsOfDirectory(stack.url.path(), keys);
  if (!listing) return {};
  std::vector<StackFile> files;
  files.reserve(listing->size());
  const FileURL folder = FileURL::fromPath(stack.url.path(), true);
  for (platform::FileResources& r : *listing) {
    StackFile f;
    f.url = folder.appending(r.name, r.isDirectory);
    f.fileName = std::move(r.name);
    if (r.valuesRead) {
      f.kind = std::move(r.localizedTypeDescription);
      f.date = dateFor(a, r);
      if (r.isRegularFile) f.size = r.fileSize;
    }
    files.push_back(std::move(f));
  }
  sortStackFiles(a, files);
  return files;
}

bool areInIncreasingOrder(StackArrangement arrangement, const StackFile& a, const StackFile& b) {
  if (isDateArrangement(arrangement))
    return a.date.value_or(kDistantPast) > b.date.value_or(kDistantPast);
  if (arrangement == StackArrangement::kind && a.kind != b.kind)
    return platform::localizedStandardCompare(a.kind, b.kind) < 0;
  return platform::localizedStandardCompare(a.fileName, b.fileName) < 0;
}

void sortStackFiles(StackArrangement arrangement, std::vector<StackFile>& files) {
  if (isDateArrangement(arrangement)) {
    std::stable_sort(files.begin(), files.end(), [arrangement](const auto& a, const auto& b) {
      return areInIncreasingOrder(arrangement, a, b);
    });
    return;
  }
  // One collation key per name (and kind) instead of collating on every
  // comparison: the same order, a fraction of the work for a long folder.
  // The keys are sorted by index, ties kept in the listing's order.
  const bool byKind = arrangement == StackArrangement::kind;
  std::vector<std::string> names(files.size()), kinds(byKind ? files.size() : 0);
  for (std::size_t i = 0; i < files.size(); ++i) {
    names[i] = platform::naturalSortKey(files[i].fileName);
    if (byKind) kinds[i] = platform::naturalSortKey(files[i].kind);
  }
  std::vector<std::uint32_t> order(files.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    // Kinds that differ as strings but collate equal keep the name order.
    if (byKind && files[a].kind != files[b].kind && kinds[a] != kinds[b])
      return kinds[a] < kinds[b];
    if (const int c = names[a].compare(names[b]); c != 0) return c < 0;
    return a < b;
  });
  std::vector<StackFile> sorted;
  sorted.reserve(files.size());
  for (const std::uint32_t i : order) sorted.push_back(std::move(files[i]));
  files = std::move(sorted);
}

std::vector<StackSection> stackSections(const StackItem& stack) {
  return stackSections(stack, base::Date::now(), platform::Calendar::current());
}

std::vector<StackSection> stackSections(const StackItem& stack, base::Date now,
                                        const platform::Calendar& calendar) {
  std::vector<StackFile> files = stackFiles(stack);
  if (files.empty()) return {};
  if (!isDateArrangement(stack.arrangement)) return {StackSection{std::nullopt, std::move(files)}};
  return dateSections(files, now, calendar);
}

std::vector<StackSection> dateSections(const std::vector<StackFile>& files, base::Date now,
                                       const platform::Calendar& calendar) {
  std::vector<StackSection> sections;
  base::Date boundary = kDistantFuture;
  for (const StackFile& f : files) {
    const base::Date d = f.date.value_or(kDistantPast);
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
  for (const auto& [title, days] : kRelative) {
    const base::Date bound = calendar.addingDays(today, -days).value_or(today);
    if (*date >= bound) return {title, bound};
  }
  if (calendar.year(*date) == calendar.year(now))
    return {calendar.monthName(*date), calendar.startOfMonth(*date).value_or(*date)};
  return {std::to_string(calendar.year(*date)), calendar.startOfYear(*date).value_or(*date)};
}

}  // namespace strandle
