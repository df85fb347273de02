#pragma once
// Apple events to other applications, as far as the program sends them: one
// event without parameters to an app named by its bundle identifier, sent
// without waiting for a reply (NSAppleEventDescriptor with the no-reply send
// option). Whether the program may send it at all is the Automation consent
// of `Permissions`.

#include <cstdint>
#include <string>

namespace platform {

// A four-character code: the big-endian value of its four ASCII bytes.
constexpr std::uint32_t fourCharCode(const char (&code)[5]) {
  return (std::uint32_t(std::uint8_t(code[0])) << 24) |
         (std::uint32_t(std::uint8_t(code[1])) << 16) |
         (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}

class AppleEvents {
 public:
  virtual ~AppleEvents() = default;
  // Sends the event; false when it could not be sent (no such app running,
  // no permission).
  virtual bool send(const std::string& bundleIdentifier, std::uint32_t eventClass,
                    std::uint32_t eventID) = 0;
};

}  // namespace platform
