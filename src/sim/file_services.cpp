// The simulated Mac's file services on the real files of the run's home
// folder: listings with resource values (statx), extended attributes (the
// Linux "user." namespace holds the Mac's attribute names), alias files,
// the Trash, the label names, services, sharing, Quick Look, and the
// archiver, which makes a real zip with the system's zip program.

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include <fmt/format.h>

#include "platform/extended_attributes.h"
#include "platform/pasteboards.h"
#include "sim/mac.h"
#include "sim/services.h"

// posix_spawn inherits nothing by default here: ditto hands it this list, so zip runs with the
// simulator's own environment.
extern char** environ;

namespace sim {

namespace fs = std::filesystem;

namespace {

// Joins whole seconds and nanoseconds since the Unix epoch: 10 s and 500000000 ns become 10.5.
// Simulated dates count from the reference date instead and must not pass through here.
base::Date dateOf(const statx_timestamp& t) {
  return base::Date::fromUnix(static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9);
}

// Reads a date that setSimulatedDate stored as decimal text, in seconds from the reference date. A
// missing or empty attribute, one longer than 63 bytes (getxattr then fails) and text that does
// not start with a number all give no date.
std::optional<base::Date> simulatedDate(const std::string& path, const char* attribute) {
  char buffer[64];
  const ssize_t n = ::getxattr(path.c_str(), attribute, buffer, sizeof buffer - 1);
  if (n <= 0) return std::nullopt;
  // getxattr writes no terminator, and strtod needs one; the size passed above holds back a byte
  // for it.
  buffer[n] = '\0';
  char* end = nullptr;
  const double seconds = std::strtod(buffer, &end);
  if (end == buffer) return std::nullopt;
  return base::Date{seconds};
}

// Gives the last extension without its dot, in lower case: "Photo.JPG" gives "jpg", "a.tar.gz"
// gives "gz", and "README" or ".profile" gives an empty string.
std::string lowerExtension(const std::string& name) {
  std::string ext = fs::path(name).extension().string();
  if (!ext.empty()) ext.erase(0, 1);
  // The unsigned char matters: bytes of a UTF-8 name can be negative as plain char, which
  // std::tolower does not accept.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

}  // namespace

// The link test comes first, so a link named "x.app" is an Alias whatever it points to. Folders
// and files then have tables of their own: a folder "notes.pdf" is a Folder, and a plain file
// "x.app" is a Document.
std::string SimFileSystem::kindOf(const std::string& name, bool isDirectory, bool isLink) {
  if (isLink) return "Alias";
  const std::string ext = lowerExtension(name);
  if (isDirectory) {
    static const std::pair<const char*, const char*> packages[] = {
        {"app", "Application"},
        {"xcodeproj", "Xcode Project"},
        {"xcworkspace", "Xcode Workspace"},
        {"playground", "Xcode Playground"},
        {"bundle", "Bundle"},
        {"rtfd", "RTF with Attachments"},
    };
    for (const auto& [e, kind] : packages)
      if (ext == e) return kind;
    return "Folder";
  }
  static const std::pair<const char*, const char*> kinds[] = {
      {"pdf", "PDF document"},
      {"txt", "Plain Text Document"},
      {"md", "Markdown Document"},
      {"png", "PNG image"},
      {"jpg", "JPEG image"},
      {"jpeg", "JPEG image"},
      {"zip", "ZIP archive"},
      {"dmg", "Disk Image"},
      {"mov", "QuickTime movie"},
      {"mp3", "MP3 audio"},
      {"html", "HTML text"},
      {"json", "JSON Document"},
      {"csv", "Comma Separated Values"},
  };
  for (const auto& [e, kind] : kinds)
    if (ext == e) return kind;
  return "Document";
}

void SimFileSystem::setSimulatedDate(const std::string& path, const char* attribute,
                                     base::Date date) {
  // Keeps milliseconds: 12.3456 is stored as "12.346". simulatedDate parses this text back, so the
  // two must agree on the unit and the format.
  const std::string text = fmt::format("{:.3f}", date.sinceReferenceDate);
  ::setxattr(path.c_str(), attribute, text.data(), text.size(), 0);
}

bool SimFileSystem::isUnreadable(const std::string& folder) const {
  std::error_code ec;
  // Compares the folders themselves, not their spelling, so another path to a listed folder
  // matches too. With the error code, a path that cannot be resolved counts as no match instead of
  // throwing.
  return std::any_of(unreadableFolders.begin(), unreadableFolders.end(),
                     [&](const std::string& f) { return fs::equivalent(folder, f, ec); });
}

bool SimFileSystem::contentsOfDirectory(const std::string& folder, platform::ResourceKeys keys,
                                        platform::DirectoryVisitor& visitor) {
  // The real folder can be opened by this process, so the refusal has to come before opendir.
  if (isUnreadable(folder)) return false;
  // The deleter closes the folder on each return path; unique_ptr does not call it for the null of
  // a failed opendir.
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return false;
  const int dirFD = ::dirfd(dir.get());
  // A folder's size is twenty bytes an entry on a memory file system and
  // more elsewhere: a guess that rarely falls short.
  if (struct stat folderStatus{}; ::fstat(dirFD, &folderStatus) == 0)
    visitor.expectEntries(
        static_cast<std::size_t>(std::clamp<off_t>(folderStatus.st_size / 20, 0, 1 << 20)));
  // Extended attributes are read by path, while statx below works from the open folder. "/a" and
  // "/a/" both give "/a/".
  const std::string prefix = folder.empty() || folder.back() != '/' ? folder + "/" : folder;
  // Either date needs the attribute lookups, so asking for the added date alone fills in the
  // creation date as well.
  const bool creation = keys.creationDate || keys.addedToDirectoryDate;
  const unsigned mask = STATX_TYPE | STATX_SIZE | STATX_MTIME | (creation ? STATX_BTIME : 0u);
  // One entry's values, written over for each entry: the name keeps its
  // room, and nothing is allocated for an entry the visitor does not keep.
  platform::FileResources r;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (entry->d_name[0] == '.') continue;  // hidden, and "." and ".."
    r.name.assign(entry->d_name);
    struct statx st {};
    // A link is described itself, not its target, so a broken link still has values. An entry that
    // vanished since readdir is visited all the same, with its name and valuesRead false.
    r.valuesRead = ::statx(dirFD, entry->d_name, AT_SYMLINK_NOFOLLOW, mask, &st) == 0;
    r.isDirectory = r.valuesRead && S_ISDIR(st.stx_mode);
    r.isRegularFile = r.valuesRead && S_ISREG(st.stx_mode);
    r.isSymbolicLink = r.valuesRead && S_ISLNK(st.stx_mode);
    // The record is reused, so without these resets an entry whose statx failed would show the
    // values of the entry before it.
    r.fileSize.reset();
    r.contentModificationDate.reset();
    r.creationDate.reset();
    r.addedToDirectoryDate.reset();
    r.localizedTypeDescription.clear();
    if (r.valuesRead) {
      r.fileSize = static_cast<std::int64_t>(st.stx_size);
      // statx may leave out what the file system does not keep; stx_mask says which fields were
      // really filled in.
      if (st.stx_mask & STATX_MTIME) r.contentModificationDate = dateOf(st.stx_mtime);
      if (creation) {
        const std::string path = prefix + r.name;
        // A stored simulated date wins over the file's real birth time. The added date below has
        // no such fallback and stays empty when none was stored.
        r.creationDate = simulatedDate(path, kCreationDateAttribute);
        if (!r.creationDate && (st.stx_mask & STATX_BTIME)) r.creationDate = dateOf(st.stx_btime);
        if (keys.addedToDirectoryDate)
          r.addedToDirectoryDate = simulatedDate(path, kAddedDateAttribute);
      }
      if (keys.localizedTypeDescription)
        r.localizedTypeDescription = kindOf(r.name, r.isDirectory, r.isSymbolicLink);
    }
    visitor.visit(r);
  }
  return true;
}

// Counts hidden entries, which contentsOfDirectory skips: a folder with ".hidden" and "a.txt"
// counts 2 but lists 1. Subfolders count as one entry and are not entered.
std::optional<std::int64_t> SimFileSystem::directoryEntryCount(const std::string& folder) {
  if (isUnreadable(folder)) return std::nullopt;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return std::nullopt;
  std::int64_t count = 0;
  while (const dirent* entry = ::readdir(dir.get()))
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) ++count;
  return count;
}

std::optional<platform::PlistData> SimFileSystem::extendedAttribute(const std::string& path,
                                                                    const std::string& name) {
  const std::string attribute = platform::linuxAttributeName(name);
  // Asks for the size first, then reads into a buffer of that size. An attribute with an empty
  // value is reported like a missing one.
  const ssize_t size = ::getxattr(path.c_str(), attribute.c_str(), nullptr, 0);
  if (size <= 0) return std::nullopt;
  platform::PlistData bytes(static_cast<std::size_t>(size));
  const ssize_t read = ::getxattr(path.c_str(), attribute.c_str(), bytes.data(), bytes.size());
  if (read <= 0) return std::nullopt;
  // The value may have shrunk between the two calls. If it grew instead, the second call fails and
  // the result is empty.
  bytes.resize(static_cast<std::size_t>(read));
  return bytes;
}

bool SimFileSystem::setExtendedAttribute(const std::string& path, const std::string& name,
                                         const platform::PlistData& value) {
  // Flags of 0 create the attribute or replace it, whichever applies.
  return ::setxattr(path.c_str(), platform::linuxAttributeName(name).c_str(), value.data(),
                    value.size(), 0) == 0;
}

bool SimFileSystem::removeExtendedAttribute(const std::string& path, const std::string& name) {
  return ::removexattr(path.c_str(), platform::linuxAttributeName(name).c_str()) == 0;
}

bool SimFileSystem::writeAliasFile(const std::string& target, const std::string& aliasPath) {
  std::error_code ec;
  // Looks at the target itself without following it, so a broken link can still get an alias file;
  // a missing target writes nothing.
  if (!fs::exists(fs::symlink_status(target, ec))) return false;
  // The bookmark data stands in as a small property list naming the target.
  const platform::PlistValue bookmark = platform::PlistDict{{"kind", "alias"}, {"target", target}};
  return platform::writePlistFile(aliasPath, bookmark);
}

// --- Workspace ---

void SimWorkspace::recycle(const std::vector<std::string>& paths,
                           std::function<void(std::optional<std::string>)> completion) {
  // Recorded before anything is moved, so a request that fails shows up here too.
  recycled.push_back(paths);
  // One way into the Trash: the file system's, which drops use too.
  auto& files = static_cast<SimFileSystem&>(mac_.fileSystem());
  // One failure does not stop the rest. If the first and third of three paths fail, the third's
  // message is the one reported; empty means that each path went into the Trash.
  std::optional<std::string> error;
  for (const auto& path : paths)
    if (auto failed = files.trashItem(path)) error = std::move(failed);
  // The completion runs later on the main thread, not inside this call, and is dropped if the Mac
  // is destroyed first.
  mac_.onMain(
      [completion, error] {
        if (completion) completion(error);
      },
      base::Seconds(0.05));
}

std::vector<std::string> SimWorkspace::fileLabels() {
  // The position is the label's number, so the order must stay: index 0 is no label and index 6 is
  // Red.
  return {"None", "Gray", "Green", "Purple", "Blue", "Yellow", "Red", "Orange"};
}

// Records the service name followed by the file URLs on the pasteboard, whether or not the service
// is known. The result is true for "Finder/Show Info" alone.
bool SimWorkspace::performService(const std::string& name, const std::string& pasteboardName) {
  std::vector<std::string> record{name};
  auto& board = mac_.pasteboards().named(pasteboardName);
  for (const auto& item : board.items())
    for (const auto& [type, bytes] : item)
      if (type == platform::pbtype::kFileURL) record.emplace_back(bytes.begin(), bytes.end());
  servicesPerformed.push_back(std::move(record));
  return name == "Finder/Show Info";
}

platform::MenuItem SimWorkspace::standardShareMenuItem(const std::vector<std::string>& paths) {
  platform::MenuItem item;
  item.title = "Share";
  item.submenu = std::make_shared<platform::Menu>();
  for (const char* service : {"AirDrop", "Mail", "Messages"}) {
    // The record is built now and copied into the click handler, because the caller's paths may be
    // gone by the time the item is chosen. A click on Mail with one path adds {"Mail", path} to
    // shared.
    std::vector<std::string> record{service};
    record.insert(record.end(), paths.begin(), paths.end());
    item.submenu->items.push_back(
        platform::MenuItem::make(service, [this, record] { shared.push_back(record); }));
  }
  return item;
}

// --- The archiver ---

platform::ChildResult SimProcesses::ditto(const std::vector<std::string>& arguments) {
  platform::ChildResult result;
  // ditto -c -k --sequesterRsrc --keepParent SOURCE ARCHIVE
  const bool zipKeepingParent = arguments.size() == 7 && arguments[1] == "-c" &&
                                arguments[2] == "-k" && arguments[3] == "--sequesterRsrc" &&
                                arguments[4] == "--keepParent";
  if (!zipKeepingParent) {
    result.exitStatus = 1;
    result.standardError = "ditto: unsupported arguments in the simulator\n";
    return result;
  }
  const fs::path source(arguments[5]), archive(arguments[6]);
  std::error_code ec;
  // zip runs in another folder, so a relative path would mean a different place there. A link
  // counts as existing even when its target does not.
  if (!source.is_absolute() || !archive.is_absolute() ||
      !fs::exists(fs::symlink_status(source, ec))) {
    result.exitStatus = 1;
    result.standardError = "ditto: " + source.string() + ": No such file or directory\n";
    return result;
  }
  // The item under its own name at the archive's top: zip runs in its
  // folder, and "./" keeps a name that starts with "-" from being an option.
  const std::string name = "./" + source.filename().string();
  const std::string parent = source.parent_path().string();
  // "-r" takes in a folder's contents, "-y" stores links as links, and "-q" keeps zip quiet. For
  // /h/Docs/Report, zip runs in /h/Docs on "./Report".
  std::vector<std::string> zipArgs{"/usr/bin/zip", "-q", "-r", "-y", archive.string(), name};
  std::vector<char*> argv;
  // argv points into the strings of zipArgs, which must stay unchanged until posix_spawn has
  // returned. The null after them ends the list.
  for (auto& a : zipArgs) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Changes the folder in the child alone; the simulator's own working directory is shared by its
  // threads and stays put.
  posix_spawn_file_actions_addchdir_np(&actions, parent.c_str());
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number instead of setting errno, hence strerror on its result.
  if (spawned != 0) {
    result.exitStatus = 1;
    result.standardError = std::string("ditto: cannot run zip: ") + std::strerror(spawned) + "\n";
    return result;
  }
  int status = 0;
  // Blocks until zip ends. A signal can interrupt the wait, and leaving then would read a status
  // that was never filled in.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // zip's own exit code is passed on; an end by a signal has no exit code and is reported as 1.
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
  return result;
}

}  // namespace sim
