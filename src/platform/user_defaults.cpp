#include "platform/platform.h"
#include "platform/preferences.h"

namespace platform {

UserDefaults::UserDefaults(Preferences& preferences)
    : preferences_(&preferences), domain_(preferences.applicationDomain()) {}

UserDefaults::UserDefaults(Preferences& preferences, std::string domain)
    : preferences_(&preferences), domain_(std::move(domain)) {}

UserDefaults UserDefaults::standard() {
  return UserDefaults(Platform::current().preferences());
}

std::optional<PlistValue> UserDefaults::object(const std::string& key) const {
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
  preferences_->setAppValue(key, std::move(value), domain_);
}

void UserDefaults::remove(const std::string& key) const {
  preferences_->setAppValue(key, std::nullopt, domain_);
}

bool UserDefaults::synchronize() const {
  return preferences_->appSynchronize(domain_);
}

}  // namespace platform
