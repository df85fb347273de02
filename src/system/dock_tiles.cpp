/*
 * Finds the Dock's Accessibility element among the running apps and turns a tile's file URL into a
 * bundle identifier. The URL is first decoded to a plain path, which the file system then
 * resolves; a failure at either step gives no value.
 */
#include "system/dock_tiles.h"

#include "platform/dock.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/workspace.h"

namespace strandle {

std::optional<platform::AXElement> dockApplicationElement() {
  auto& mac = platform::Platform::current();
  for (const auto& app : mac.workspace().runningApplications()) {
    if (app && app->bundleIdentifier() == platform::dock::kBundleIdentifier)
      return mac.accessibility().createApplication(app->processIdentifier());
  }
  return std::nullopt;
}

std::optional<std::string> filePathOfURL(const std::string& url) {
  constexpr std::string_view kScheme = "file://";
  if (url.compare(0, kScheme.size(), kScheme) != 0) return std::nullopt;
  std::string path;
  for (std::size_t i = kScheme.size(); i < url.size(); ++i) {
    if (url[i] != '%') {
      path += url[i];
      continue;
    }
    // An escape needs two characters after the percent sign, so a URL that ends in "%2" is refused
    // as a whole.
    if (i + 2 >= url.size()) return std::nullopt;
    const auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    const int high = hex(url[i + 1]), low = hex(url[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // "%20" gives 2 * 16 + 0 = 32, a space. Bytes are appended one by one, so a UTF-8 character
    // escaped as "%C3%A9" comes out whole.
    path += static_cast<char>(high * 16 + low);
    i += 2;
  }
  if (path.empty()) return std::nullopt;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::optional<std::string> bundleIdentifierAtURL(const std::string& url) {
  const auto path = filePathOfURL(url);
  if (!path) return std::nullopt;
  auto identifier = platform::Platform::current().fileSystem().bundleIdentifier(*path);
  // An empty identifier counts as none, so callers need only one test.
  if (identifier && identifier->empty()) return std::nullopt;
  return identifier;
}

}  // namespace strandle
