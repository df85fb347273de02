// Text handed to and taken from ICU, which speaks UTF-16. Both give an empty
// string for text they cannot convert. Used only inside the platform layer.
#pragma once

#include <unicode/utypes.h>

#include <string>

namespace platform {

std::u16string utf16(const std::string& text);
std::string utf8(const UChar* text, int32_t length);

}  // namespace platform
