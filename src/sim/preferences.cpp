// User defaults: one binary property list per domain under
// ~/Library/Preferences, written through on every change so that another
// process (or the next run) sees it.

#include <filesystem>

#include "sim/mac.h"
#include "sim/services.h"

namespace sim {

std::string SimPreferences::pathOf(const std::string& domain) const {
  return mac_.home_ + "/Library/Preferences/" + domain + ".plist";
}

platform::PlistDict& SimPreferences::loaded(const std::string& domain) {
  auto it = cache_.find(domain);
  if (it != cache_.end()) return it->second;
  platform::PlistDict values;
  // A missing or broken file, or one that is not a dictionary, reads as empty.
  if (auto v = platform::readPlistFile(pathOf(domain)); v && v->dict()) values = *v->dict();
  return cache_.emplace(domain, std::move(values)).first->second;
}

bool SimPreferences::write(const std::string& domain) {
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
  write(domain);
}

bool SimPreferences::appSynchronize(const std::string& domain) {
  if (domain.empty() || domain.find('/') != std::string::npos) return false;
  // Everything is written already; take in what others wrote.
  cache_.erase(domain);
  loaded(domain);
  return true;
}

platform::PlistDict SimPreferences::copyDomain(const std::string& domain) {
  if (domain.empty() || domain.find('/') != std::string::npos) return {};
  return loaded(domain);
}

}  // namespace sim
