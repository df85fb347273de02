#include "files/stack_contents.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <string_view>
#include <unordered_map>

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

// One entry's place in a sort by name: the first sixteen bytes of its
// collation key as two big-endian numbers, which decide most comparisons
// without leaving the array, and where the whole key lies in the buffer.
struct NameRecord {
  std::uint64_t head;
  std::uint64_t next;
  std::uint32_t offset;
  std::uint32_t length;
  std::uint32_t group;  // the rank of the entry's kind when sorting by kind
  std::uint32_t index;  // in the listing: ties keep the listing's order
};

// Eight bytes of a key from `from` on as a big-endian number. Keys hold no
// zero bytes, so a short key padded with zeros still sorts before every
// longer key it begins.
std::uint64_t keyBytes(const char* key, std::size_t length, std::size_t from) {
  std::uint64_t bytes = 0;
  if (from + 8 <= length && std::endian::native == std::endian::little) {
    std::memcpy(&bytes, key + from, 8);
    return __builtin_bswap64(bytes);
  }
  for (std::size_t i = from; i < from + 8; ++i)
    bytes = (bytes << 8) | (i < length ? static_cast<unsigned char>(key[i]) : 0u);
  return bytes;
}

// The ranks of the entries' kinds: kinds that collate equal share a rank, so
// that their files keep the name order between them.
template <class KindOf>
std::vector<std::uint32_t> kindRanks(std::size_t count, KindOf kindOf) {
  std::unordered_map<std::string_view, std::uint32_t> distinct;
  std::vector<std::uint32_t> ranks(count);
  for (std::size_t i = 0; i < count; ++i)
    ranks[i] =
        distinct.try_emplace(kindOf(i), static_cast<std::uint32_t>(distinct.size())).first->second;
  std::vector<std::pair<std::string, std::uint32_t>> keys;  // key, distinct index
  for (const auto& [kind, at] : distinct) keys.emplace_back(platform::naturalSortKey(kind), at);
  std::sort(keys.begin(), keys.end());
  std::vector<std::uint32_t> rankOf(keys.size());
  std::uint32_t rank = 0;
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
  std::vector<std::uint32_t> order(count);
  if (isDateArrangement(arrangement)) {
    std::iota(order.begin(), order.end(), 0u);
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
  std::vector<NameRecord> records(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t offset = keys.size();
    platform::appendNaturalSortKey(nameOf(i), keys);
    const std::size_t length = keys.size() - offset;
    const char* key = keys.data() + offset;
    records[i] = {keyBytes(key, length, 0),           keyBytes(key, length, 8),
                  static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length),
                  ranks.empty() ? 0u : ranks[i],      static_cast<std::uint32_t>(i)};
  }
  const char* const base = keys.data();
  std::sort(records.begin(), records.end(), [base](const NameRecord& a, const NameRecord& b) {
    if (a.group != b.group) return a.group < b.group;
    if (a.head != b.head) return a.head < b.head;
    if (a.next != b.next) return a.next < b.next;
    // Equal so far: both keys are longer than sixteen bytes, or equal.
    if (a.length > 16 && b.length > 16) {
      const std::size_t common = std::min(a.length, b.length) - 16;
      if (const int c = std::memcmp(base + a.offset + 16, base + b.offset + 16, common); c != 0)
        return c < 0;
    }
    if (a.length != b.length) return a.length < b.length;
    return a.index < b.index;
  });
  for (std::size_t i = 0; i < count; ++i) order[i] = records[i].index;
  return order;
}

// The entries of a listing made into files as they are read, names moved,
// not copied. Their URLs are made afterwards, all in one pass: between the
// listing's calls into the system they cost twice as much.
class FileCollector final : public platform::DirectoryVisitor {
 public:
  explicit FileCollector(StackArrangement arrangement) : arrangement_(arrangement) {}

  void expectEntries(std::size_t count) override {
    files.reserve(count);
    isDirectory.reserve(count);
  }
  void visit(platform::FileResources& r) override {
    StackFile& f = files.emplace_back();
    f.fileName = std::move(r.name);
    isDirectory.push_back(r.isDirectory);
    if (r.valuesRead) {
      f.kind = std::move(r.localizedTypeDescription);
      f.date = dateFor(arrangement_, r);
      if (r.isRegularFile) f.size = r.fileSize;
    }
  }

  std::vector<StackFile> files;
  std::vector<bool> isDirectory;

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
  FileCollector collector(a);
  if (!platform::Platform::current().fileSystem().contentsOfDirectory(path, keys, collector))
    return {};
  std::vector<StackFile>& files = collector.files;
  const FileURL folder = FileURL::fromPath(path, true);
  for (std::size_t i = 0; i < files.size(); ++i)
    files[i].url = folder.appending(files[i].fileName, collector.isDirectory[i]);
  sortStackFiles(a, files);
  return std::move(files);
}

bool areInIncreasingOrder(StackArrangement arrangement, const StackFile& a, const StackFile& b) {
  if (isDateArrangement(arrangement))
    return a.date.value_or(kDistantPast) > b.date.value_or(kDistantPast);
  if (arrangement == StackArrangement::kind && a.kind != b.kind)
    return platform::localizedStandardCompare(a.kind, b.kind) < 0;
  return platform::localizedStandardCompare(a.fileName, b.fileName) < 0;
}

void sortStackFiles(StackArrangement arrangement, std::vector<StackFile>& files) {
  std::vector<std::uint32_t> order = sortedOrder(
      arrangement, files.size(),
      [&](std::size_t i) -> std::string_view { return files[i].fileName; },
      [&](std::size_t i) -> std::string_view { return files[i].kind; },
      [&](std::size_t i) { return files[i].date; });
  // Each file moved once, straight to its place, along the cycles of the
  // order: no second list of files. A placed index is marked as its own.
  for (std::size_t start = 0; start < order.size(); ++start) {
    if (order[start] == start) continue;
    StackFile held = std::move(files[start]);
    std::size_t at = start;
    for (;;) {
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
