/*
 * Builds URL text from paths by percent-escaping and reads paths back by undoing it. parse()
 * checks a text and keeps it unchanged, while fromPath() and EntryURLs escape through one table,
 * so a '?', '#' or '%' in a file name is not taken for URL syntax. path() cuts out the path part
 * before it unescapes it, and pathExtension() and standardized() work on that result.
 */
#include "files/file_url.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <vector>

namespace strandle {

namespace {

constexpr std::string_view kFileScheme = "file://";

// A '%' passes here; parse() checks the two digits after it.
bool isURLCharacter(unsigned char c) {
  if (std::isalnum(c)) return true;
  return std::string_view("-._~:/?#[]@!$&'()*+,;=%").find(static_cast<char>(c)) !=
         std::string_view::npos;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string unescaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Escapes are undone in one pass, so "%2541" gives "%41" and not "A". A '%' without two hex
    // digits after it stays as it is.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hexValue(text[i + 1]);
      const int low = hexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// The bytes a path keeps as they are; every other byte is escaped.
constexpr auto kKept = [] {
  std::array<bool, 256> kept{};
  for (int c = 0; c < 256; ++c)
    kept[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
  return kept;
}();

std::size_t escapeCount(std::string_view path) {
  std::size_t escapes = 0;
  for (const unsigned char c : path) escapes += kKept[c] ? 0 : 1;
  return escapes;
}

// `path` percent-escaped from `out` on, where there is room for it; the end
// of what was written.
char* writeEscaped(std::string_view path, char* out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // The byte is unsigned because one from 0x80 up would index the table below zero where char is
  // signed.
  for (const unsigned char c : path) {
    if (kKept[c]) {
      *out++ = static_cast<char>(c);
    } else {
      *out++ = '%';
      *out++ = kHex[c >> 4];
      *out++ = kHex[c & 15];
    }
  }
  return out;
}

// `path`, with `escapes` bytes to escape, percent-escaped onto `out`.
void appendEscaped(std::string_view path, std::size_t escapes, std::string& out) {
  if (escapes == 0) {
    out.append(path);
    return;
  }
  const std::size_t at = out.size();
  // An escaped byte grows from one to three, hence two more for each: "a b" takes 3 + 2 = 5 bytes
  // as "a%20b".
  out.resize(at + path.size() + 2 * escapes);
  writeEscaped(path, out.data() + at);
}

// The path part of an absolute URL: after the scheme and the authority,
// before a query or fragment.
std::string_view rawPath(std::string_view text) {
  const auto colon = text.find(':');
  // Text without a colon is returned whole, a query or fragment included.
  if (colon == std::string_view::npos) return text;
  std::string_view rest = text.substr(colon + 1);
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    const auto slash = rest.find('/');
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  }
  const auto end = rest.find_first_of("?#");
  return end == std::string_view::npos ? rest : rest.substr(0, end);
}

}  // namespace

std::optional<FileURL> FileURL::parse(const std::string& text) {
  if (text.empty()) return std::nullopt;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!isURLCharacter(c)) return std::nullopt;
    // Both digits must lie inside the text, so "a%4" is refused. A scheme is not asked for.
    if (c == '%' &&
        (i + 2 >= text.size() || hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0))
      return std::nullopt;
  }
  return FileURL{text};
}

FileURL FileURL::fromPath(const std::string& path, bool isDirectory) {
  std::string text(kFileScheme);
  appendEscaped(path, escapeCount(path), text);
  if (isDirectory && (text.empty() || text.back() != '/')) text += '/';
  return FileURL{text};
}

FileURL FileURL::appending(std::string_view name, bool isDirectory) const {
  return EntryURLs(*this)(name, isDirectory);
}

EntryURLs::EntryURLs(const FileURL& folder) : buffer_(folder.absoluteString) {
  if (buffer_.empty() || buffer_.back() != '/') buffer_ += '/';
  folderLength_ = buffer_.size();
}

FileURL EntryURLs::operator()(std::string_view name, bool isDirectory) {
  // Room for every byte escaped and a slash, kept from name to name.
  if (const std::size_t room = folderLength_ + 3 * name.size() + 1; buffer_.size() < room)
    buffer_.resize(std::max(room, 2 * buffer_.size()));
  // A '/' in `name` is not escaped, so a name holding one would reach below the folder's own
  // entries.
  char* const end = writeEscaped(name, buffer_.data() + folderLength_);
  // The buffer can be longer than this URL and hold bytes of an earlier name, so the length comes
  // from the end of what was written.
  std::size_t length = static_cast<std::size_t>(end - buffer_.data());
  if (isDirectory) buffer_[length++] = '/';
  return FileURL{std::string(buffer_.data(), length)};
}

bool FileURL::isFileURL() const {
  return std::string_view(absoluteString).substr(0, kFileScheme.size()) == kFileScheme;
}

std::string FileURL::path() const {
  std::string path = unescaped(rawPath(absoluteString));
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string FileURL::pathExtension() const {
  const std::string p = path();
  const auto slash = p.rfind('/');
  const std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  const auto dot = name.rfind('.');
  // A dot at the start makes no extension: ".profile" has none, while "a.tar.gz" has "gz".
  if (dot == std::string::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

FileURL FileURL::standardized() const {
  if (!isFileURL()) return *this;
  // path() strips the trailing slash, so the folder mark is read from the URL itself.
  const bool isDirectory = !absoluteString.empty() && absoluteString.back() == '/';
  return fromPath(standardizedPath(path()), isDirectory);
}

std::string standardizedPath(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const auto slash = path.find('/', start);
    const std::string part =
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part == "..") {
      // A ".." with nothing before it is dropped, so "/../a" gives "/a" and "../a" gives "a". This
      // works on the text alone and follows no symbolic links.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  const bool absolute = !path.empty() && path.front() == '/';
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '/';
    out += parts[i];
  }
  // The result is not empty even when no component is left: "/a/.." gives "/" and "a/.." gives
  // ".".
  return out.empty() ? (absolute ? "/" : ".") : out;
}

}  // namespace strandle
