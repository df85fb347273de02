// Names joined into one list as the locale writes it, as the Mac's list
// formatter joins them.

#include "platform/list_formatter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

TEST(ListFormatterTest, NamesAreJoinedAsTheLocaleWritesALine) {
  const struct {
    const char* name;
    std::vector<std::string> items;
    const char* locale;
    const char* joined;
  } rows[] = {
      {"None", {}, "en_US", ""},
      {"One", {"Movie"}, "en_US", "Movie"},
      {"Two", {"Movie", "Notes"}, "en_US", "Movie and Notes"},
      {"ThreeWithTheSerialComma", {"Mail", "Notes", "Safari"}, "en_US", "Mail, Notes, and Safari"},
      {"BritishEnglish", {"Mail", "Notes", "Safari"}, "en_GB", "Mail, Notes and Safari"},
      {"German", {"Mail", "Notes", "Safari"}, "de_DE", "Mail, Notes und Safari"},
      {"NamesOutsideLatin", {"メール", "メモ"}, "ja_JP", "メール、メモ"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(localizedList(row.items, row.locale), row.joined);
  }
}

}  // namespace
}  // namespace platform
