// User defaults: one binary property list per domain under
// ~/Library/Preferences, written through on every change so that another
// process (or the next run) sees it. A file that is there but cannot be read
// reads as empty, is told once through `takeUnreadableFile` (and at every
// `readAppValue`), and is never written over while it is there: what is set
// meanwhile is not stored, and the next synchronize says so. A link to
// nothing, or a loop of links, is no such file: the domain is missing, and a
// write makes the file in the link's place. The service reads and writes the
// files outside the app's limit of open files, as it would in its own
// process.

#include <filesystem>

#include "platform/atomic_file.h"
#include "sim/mac.h"
#include "sim/services.h"
#include "ui/outside_app_file_limit.h"

namespace sim {

namespace {

// Whether something is at `path`: not found is the one answer that says no.
// A link is followed, as a read follows it: a link to nothing holds no file,
// and nor does a loop of links, which leads nowhere, so the domain reads as
// missing and a write puts a file in the link's place.
bool isThere(const std::string& path) {
  std::error_code ec;
  const auto type = std::filesystem::status(path, ec).type();
  if (ec == std::errc::too_many_symbolic_link_levels) return false;
  return type != std::filesystem::file_type::not_found;
}

}  // namespace

std::string SimPreferences::pathOf(const std::string& domain) const {
  return mac_.home_ + "/Library/Preferences/" + domain + ".plist";
}

platform::PlistDict& SimPreferences::loaded(const std::string& domain) {
  auto it = cache_.find(domain);
  if (it != cache_.end()) return it->second;
  const std::string path = pathOf(domain);
  const ui::OutsideAppFileLimit room;
  // What a write stopped by a kill left beside the file.
  if (swept_.insert(domain).second) platform::removeAtomicWriteLeftovers(path);
  platform::PlistDict values;
  // A missing or broken file, or one that is not a dictionary, reads as empty.
  if (auto v = platform::readPlistFile(path); v && v->dict()) {
    values = *v->dict();
    unreadable_.erase(domain);  // mended or replaced meanwhile
  } else if (isThere(path)) {
    // Too large only as a settings file: a dictionary that would be read but for its size.
    const bool isTooLarge =
        platform::isPlistFileTooLargeToRead(path, platform::PlistRoot::dictionary);
    const auto [at, isNew] = unreadable_.try_emplace(domain, Unreadable{isTooLarge});
    // Replaced meanwhile by a file unreadable for the other reason: told anew.
    if (!isNew && at->second.isTooLarge != isTooLarge) at->second = Unreadable{isTooLarge};
  } else {
    unreadable_.erase(domain);  // gone meanwhile
  }
  return cache_.emplace(domain, std::move(values)).first->second;
}

bool SimPreferences::write(const std::string& domain) {
  const ui::OutsideAppFileLimit room;
  if (const auto it = unreadable_.find(domain); it != unreadable_.end()) {
    if (isThere(pathOf(domain))) return false;
    unreadable_.erase(it);  // moved aside meanwhile
  }
  return platform::writePlistFile(pathOf(domain), platform::PlistValue(loaded(domain)));
}

std::optional<platform::PlistValue> SimPreferences::copyAppValue(const std::string& key,
                                                                 const std::string& domain) {
  if (domain.empty() || domain.find('/') != std::string::npos) return std::nullopt;
  const auto& values = loaded(domain);
  auto it = values.find(key);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

void SimPreferences::setAppValue(const std::string& key,
                                 const std::optional<platform::PlistValue>& value,
                                 const std::string& domain) {
  if (domain.empty() || domain.find('/') != std::string::npos) return;
  auto& values = loaded(domain);
  writes.emplace_back(domain, key);
  if (value)
    values[key] = *value;
  else
    values.erase(key);
  // A write holds every value of the domain, also those an earlier one did not store.
  if (write(domain))
    unstored_.erase(domain);
  else
    unstored_.insert(domain);
}

bool SimPreferences::appSynchronize(const std::string& domain) {
  if (domain.empty() || domain.find('/') != std::string::npos) return false;
  // What was stored is written already; take in what others wrote, and
  // forget what could not be stored.
  const bool isStored = unstored_.erase(domain) == 0;
  cache_.erase(domain);
  loaded(domain);
  return isStored;
}

platform::Preferences::ValueRead SimPreferences::readAppValue(const std::string& key,
                                                              const std::string& domain) {
  if (domain.empty() || domain.find('/') != std::string::npos) return {};
  loaded(domain);
  // A file gone since it was found unreadable no longer stands for the domain.
  if (const auto it = unreadable_.find(domain); it != unreadable_.end() && isThere(pathOf(domain)))
    return {std::nullopt, UnreadableFile{pathOf(domain), it->second.isTooLarge}};
  return {copyAppValue(key, domain), std::nullopt};
}

platform::PlistDict SimPreferences::copyDomain(const std::string& domain) {
  if (domain.empty() || domain.find('/') != std::string::npos) return {};
  return loaded(domain);
}

std::optional<platform::Preferences::UnreadableFile> SimPreferences::takeUnreadableFile(
    const std::string& domain) {
  if (domain.empty() || domain.find('/') != std::string::npos) return std::nullopt;
  loaded(domain);
  const auto it = unreadable_.find(domain);
  if (it == unreadable_.end() || it->second.isTold) return std::nullopt;
  it->second.isTold = true;
  return UnreadableFile{pathOf(domain), it->second.isTooLarge};
}

}  // namespace sim
