#pragma once
// The program's version as its bundle gives it, e.g. "1.4 (212)".

#include <string>

namespace strandle {

// "CFBundleShortVersionString" (or "1.0"), then " (" + "CFBundleVersion" + ")"
// when that is a string.
std::string appVersionString();

}  // namespace strandle
