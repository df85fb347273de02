#pragma once
// The stored form of the clipboard history, "history.json": a JSON array of
// entries, newest first, written without white space and with every "/" in a
// string escaped, as the Mac's standard JSON encoder writes it:
//
//   [{"id":"…UUID…","date":787400000.5,"appID":"com.example.Editor",
//     "content":{"text":{"_0":"Hello"}},"key":"text:…"},
//    {…,"content":{"image":{"file":"…UUID….png","width":640,"height":480}},…},
//    {…,"content":{"files":{"_0":["file:\/\/\/Users\/me\/a.txt"]}},…}]
//
// "appID" is left out when there is none. Reading takes members in any order,
// ignores unknown members, takes a null "appID" as none and fails the whole
// file on a missing member, a value of the wrong type or a content object
// without exactly one known case, and on values nested past what a read
// takes (platform/json_reading.h).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clipboard/clipboard_entry.h"

namespace strandle {

std::string encodeHistory(const std::vector<ClipboardEntry>& entries);

struct DecodedHistory {
  std::optional<std::vector<ClipboardEntry>> entries;  // none when the file is broken
  std::string error;                                   // why, when broken
};
DecodedHistory decodeHistory(std::string_view bytes);

}  // namespace strandle
