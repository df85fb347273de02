#pragma once
// The Mac's extended attributes on this system's files. Linux keeps the
// attributes of other programs in its "user." namespace, so the Mac's
// "com.apple.metadata:_kMDItemUserTags" is kept as
// "user.com.apple.metadata:_kMDItemUserTags"; the other namespaces hold the
// system's own (security labels, access lists), which no Mac has. The
// simulated Mac's file services and the platform's copy both go through
// this one mapping. Any thread.
//
//   getxattr(path, linuxAttributeName("com.apple.metadata:_kMDItemUserTags").c_str(), ...);
//   copyMacAttributes(in.get(), out.get());

#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// The name under which this system keeps the Mac's attribute `macName`.
std::string linuxAttributeName(std::string_view macName);

// Copies every Mac attribute of the open item `from` onto the open item
// `to`, as the Mac's file manager copies them with a file or a folder.
// Descriptors, never paths: a link is never opened, so its attributes are
// never read or written through what it leads to. What can be copied is;
// the first error then. An item on a file system that keeps no attributes
// has none to copy.
std::error_code copyMacAttributes(int from, int to);

}  // namespace platform
