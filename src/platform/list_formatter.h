#pragma once
// The Mac's list formatter (NSListFormatter.localizedStringByJoiningStrings):
// names joined into one list as the locale writes it ("Mail, Notes, and
// Safari" in US English, "Mail, Notes und Safari" in German), computed with
// ICU. A pure helper; any thread.

#include <string>
#include <vector>

namespace platform {

// `items` joined in `locale` ("en_US"); with items joined by ", " where ICU
// knows no list of that locale.
std::string localizedList(const std::vector<std::string>& items, const std::string& locale);
// The same in the Mac's locale (the host's where the Mac names none).
std::string localizedList(const std::vector<std::string>& items);

}  // namespace platform
