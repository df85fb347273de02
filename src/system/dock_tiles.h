#pragma once
// What the Dock badge and bounce readers share: the system Dock's
// Accessibility application element, and the bundle identifier of the
// bundle a tile's URL names.

#include <optional>
#include <string>

#include "platform/accessibility.h"

namespace strandle {

// The application element of the first running app with the bundle
// identifier "com.apple.dock"; none when the Dock does not run.
std::optional<platform::AXElement> dockApplicationElement();

// The path of a "file://" URL, unescaped and without a trailing "/"; none
// for another scheme or a broken escape.
std::optional<std::string> filePathOfURL(const std::string& url);

// The `bundleIdentifier` of the bundle at a file URL; none when the URL names
// no bundle or the bundle has no identifier.
std::optional<std::string> bundleIdentifierAtURL(const std::string& url);

}  // namespace strandle
