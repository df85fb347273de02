// Bytes from outside (a stored property list, a process's path, a system
// value) made well-formed UTF-8, as every string of the program is; and the
// test whether bytes are UTF-8 already (they come back unchanged).
#pragma once

#include <string>
#include <string_view>

namespace platform {

// `bytes` with every byte that starts no well-formed UTF-8 sequence replaced
// by U+FFFD (no overlong forms, no surrogates, nothing past U+10FFFF).
std::string validUTF8(std::string_view bytes);

}  // namespace platform
