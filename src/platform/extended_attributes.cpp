#include "platform/extended_attributes.h"

#include <sys/types.h>
#include <sys/xattr.h>

#include <cerrno>
#include <vector>

namespace platform {

namespace {

constexpr std::string_view kMacNamespace = "user.";

std::error_code attributeFailure() {
  return {errno, std::generic_category()};
}

// Reads through `read(buffer, size)`, an flistxattr or fgetxattr, into
// `bytes`: asks the size first, and again when the value grew in between.
template <class Read>
std::error_code readWhole(Read&& read, std::vector<char>& bytes) {
  for (;;) {
    const ssize_t size = read(nullptr, 0);
    if (size < 0) return attributeFailure();
    bytes.resize(static_cast<std::size_t>(size));
    if (size == 0) return {};
    const ssize_t got = read(bytes.data(), bytes.size());
    if (got >= 0) {
      bytes.resize(static_cast<std::size_t>(got));
      return {};
    }
    if (errno != ERANGE) return attributeFailure();
  }
}

// Whether this system's attribute `linuxName` is one of the Mac's.
bool isMacAttribute(std::string_view linuxName) {
  return linuxName.size() > kMacNamespace.size() && linuxName.starts_with(kMacNamespace);
}

}  // namespace

std::string linuxAttributeName(std::string_view macName) {
  std::string name(kMacNamespace);
  name += macName;
  return name;
}

std::error_code copyMacAttributes(int from, int to) {
  std::vector<char> names;
  if (auto error = readWhole(
          [&](char* buffer, std::size_t size) { return ::flistxattr(from, buffer, size); }, names))
    return error.value() == ENOTSUP ? std::error_code() : error;
  std::error_code first;
  std::vector<char> value;
  // Each name ends in a zero.
  for (std::size_t at = 0; at < names.size();) {
    const char* name = names.data() + at;
    const std::string_view attribute(name);
    at += attribute.size() + 1;
    if (!isMacAttribute(attribute)) continue;
    std::error_code error = readWhole(
        [&](char* buffer, std::size_t size) { return ::fgetxattr(from, name, buffer, size); },
        value);
    // Removed since the names were read: nothing to copy.
    if (error.value() == ENODATA) continue;
    if (!error && ::fsetxattr(to, name, value.data(), value.size(), 0) != 0)
      error = attributeFailure();
    if (!first) first = error;
  }
  return first;
}

}  // namespace platform
