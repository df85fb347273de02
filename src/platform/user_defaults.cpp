#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "base/log.h"
#include "platform/platform.h"
#include "platform/preferences.h"

namespace platform {

namespace {

const base::Logger& log() {
  static const base::Logger kLogger("com.tarnell.Morvane", "UserDefaults");
  return kLogger;
}

// Gives `file` the first free name of "<file>.broken", "<file>.broken-2", …;
// a taken name is never replaced (a hard link fails on it). The name, or none.
std::optional<std::string> moveAside(const std::string& file) {
  for (int n = 1; n <= 1000; ++n) {
    const std::string candidate = file + ".broken" + (n == 1 ? "" : "-" + std::to_string(n));
    if (::link(file.c_str(), candidate.c_str()) == 0) {
      if (::unlink(file.c_str()) == 0) return candidate;
      ::unlink(candidate.c_str());
      return std::nullopt;
    }
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

UserDefaults::UserDefaults(Preferences& preferences)
    : preferences_(&preferences), domain_(preferences.applicationDomain()), isOwnDomain_(true) {}

UserDefaults::UserDefaults(Preferences& preferences, std::string domain)
    : preferences_(&preferences),
      domain_(std::move(domain)),
      isOwnDomain_(domain_ == preferences.applicationDomain()) {}

UserDefaults UserDefaults::standard() {
  return UserDefaults(Platform::current().preferences());
}

void UserDefaults::keepUnreadableAside() const {
  if (!isOwnDomain_) return;
  const auto file = preferences_->takeUnreadableFile(domain_);
  if (!file) return;
  const std::string name = std::filesystem::path(*file).filename().string();
  if (const auto kept = moveAside(*file)) {
    log().error("the settings file " + name + " could not be read; kept as " +
                std::filesystem::path(*kept).filename().string() + ", starting empty");
    return;
  }
  log().error("the settings file " + name +
              " could not be read nor kept aside; its settings are not written over");
}

std::optional<PlistValue> UserDefaults::object(const std::string& key) const {
  keepUnreadableAside();
  return preferences_->copyAppValue(key, domain_);
}

std::optional<std::string> UserDefaults::string(const std::string& key) const {
  auto v = object(key);
  return v ? v->string() : std::nullopt;
}

std::optional<std::int64_t> UserDefaults::integer(const std::string& key) const {
  auto v = object(key);
  return v ? v->integer() : std::nullopt;
}

std::optional<double> UserDefaults::number(const std::string& key) const {
  auto v = object(key);
  return v ? v->real() : std::nullopt;
}

std::optional<bool> UserDefaults::boolean(const std::string& key) const {
  auto v = object(key);
  return v ? v->boolean() : std::nullopt;
}

std::optional<PlistData> UserDefaults::data(const std::string& key) const {
  auto v = object(key);
  if (!v || !v->data()) return std::nullopt;
  return *v->data();
}

std::optional<PlistArray> UserDefaults::array(const std::string& key) const {
  auto v = object(key);
  if (!v || !v->array()) return std::nullopt;
  return *v->array();
}

std::optional<PlistDict> UserDefaults::dictionary(const std::string& key) const {
  auto v = object(key);
  if (!v || !v->dict()) return std::nullopt;
  return *v->dict();
}

void UserDefaults::set(const std::string& key, PlistValue value) const {
  keepUnreadableAside();
  preferences_->setAppValue(key, std::move(value), domain_);
}

void UserDefaults::remove(const std::string& key) const {
  keepUnreadableAside();
  preferences_->setAppValue(key, std::nullopt, domain_);
}

bool UserDefaults::synchronize() const {
  return preferences_->appSynchronize(domain_);
}

}  // namespace platform
