/*
 * Builds the version text from the bundle's information: without any it is plain "1.0", and a
 * build number that is missing or not a string just drops the bracketed part.
 */
#include "stores/app_version.h"

#include "platform/platform.h"
#include "platform/system_info.h"

namespace strandle {

std::string appVersionString() {
  const auto info = platform::Platform::current().systemInfo().mainBundleInfo();
  if (!info) return "1.0";
  const auto text = [&info](const char* key) -> std::optional<std::string> {
    const auto it = info->find(key);
    return it == info->end() ? std::nullopt : it->second.string();
  };
  std::string version = text("CFBundleShortVersionString").value_or("1.0");
  if (const auto build = text("CFBundleVersion")) version += " (" + *build + ")";
  return version;
}

}  // namespace strandle
