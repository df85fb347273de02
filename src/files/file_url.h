#pragma once
// A URL as the favourites keep it: its absolute string, compared as a
// string (two spellings of one path are two URLs), with the path read back
// out of it. File URLs are made from paths with spaces and non-ASCII bytes
// percent-escaped; a folder's URL ends in "/". `standardized` drops the "."
// and ".." components of the path, as a file URL's standardized form does.

#include <optional>
#include <string>
#include <string_view>

namespace strandle {

struct FileURL {
  std::string absoluteString;

  friend bool operator==(const FileURL&, const FileURL&) = default;

  // Nothing when the text holds characters that a URL cannot hold (spaces,
  // control or non-ASCII characters, broken escapes) or is empty.
  static std::optional<FileURL> parse(const std::string& text);
  // "file://" and the escaped path; a trailing "/" when `isDirectory`.
  static FileURL fromPath(const std::string& path, bool isDirectory = false);

  // This folder's URL with the entry `name` (one path component) appended.
  FileURL appending(std::string_view name, bool isDirectory = false) const;

  bool isFileURL() const;
  // The unescaped path, without a trailing "/" (except for the root).
  std::string path() const;
  // The path extension of `path()`, without the dot; empty when none.
  std::string pathExtension() const;
  FileURL standardized() const;
};

// The URLs of one folder's entries, made one after another: the folder's
// part is written once, and each URL then takes one allocation and one
// copy. Made and used by one caller, on one thread.
class EntryURLs {
 public:
  explicit EntryURLs(const FileURL& folder);
  // The same as `folder.appending(name, isDirectory)`.
  FileURL operator()(std::string_view name, bool isDirectory);

 private:
  std::string buffer_;  // the folder's URL and a slash, then the last name escaped
  std::size_t folderLength_;
};

// `path` without its "." and ".." components and repeated slashes.
std::string standardizedPath(const std::string& path);

}  // namespace strandle
