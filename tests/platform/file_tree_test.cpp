// Whole items removed and copied under a Mac app's 256 open files: a chain
// of folders deeper than the descriptors, with a side folder and files at
// every level, and a chain of long names past the path-length limit; links
// stay links. The entry kept to the last stays while anything else is there,
// and waits beside the folder, by name, while the folder itself goes.

#include "platform/file_tree.h"

#include "platform/extended_attributes.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

// The soft limit of open files at a Mac app's 256 for the scope.
class MacOpenFiles {
 public:
  MacOpenFiles() {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = 256;
    EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  }
  ~MacOpenFiles() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
  MacOpenFiles(const MacOpenFiles&) = delete;
  MacOpenFiles& operator=(const MacOpenFiles&) = delete;

 private:
  rlimit saved_{};
};

// What lies below a folder.
struct Tally {
  int folders = 0;
  int files = 0;
  std::int64_t bytes = 0;
  friend bool operator==(const Tally&, const Tally&) = default;
};

void PrintTo(const Tally& t, std::ostream* out) {
  *out << t.folders << " folders, " << t.files << " files, " << t.bytes << " bytes";
}

class FileTreeTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "strandle-tree-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    folder_ = pattern;
  }
  void TearDown() override { EXPECT_FALSE(removeItem(folder_.string())); }

  std::string path(const std::string& name) const { return (folder_ / name).string(); }

  // A chain of `depth` folders named `name` at `root`, each holding a side
  // folder with `files` files of 10 bytes: made one level at a time, so
  // that no path grows past the limit.
  static void makeChain(const std::string& root, int depth, const std::string& name, int files) {
    ASSERT_EQ(::mkdir(root.c_str(), 0755), 0);
    int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level < depth; ++level) {
      ASSERT_EQ(::mkdirat(folder, "side", 0755), 0);
      const int side = ::openat(folder, "side", O_RDONLY | O_DIRECTORY);
      for (int f = 0; f < files; ++f) {
        const int file = ::openat(side, std::to_string(f).c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_EQ(::write(file, "0123456789", 10), 10);
        ::close(file);
      }
      ::close(side);
      ASSERT_EQ(::mkdirat(folder, name.c_str(), 0755), 0);
      const int below = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY);
      ::close(folder);
      folder = below;
    }
    ::close(folder);
  }

  // Counts what lies below `path`, a descriptor a level, under this
  // machine's own limit.
  static Tally tally(const std::string& path) {
    Tally t;
    const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
    EXPECT_GE(folder, 0) << path;
    if (folder >= 0) count(folder, t);
    return t;
  }
  static void count(int folder, Tally& t) {
    DIR* dir = ::fdopendir(::dup(folder));
    while (const dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      struct stat status {};
      ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW);
      if (S_ISDIR(status.st_mode)) {
        ++t.folders;
        const int below = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY);
        count(below, t);
      } else {
        ++t.files;
        t.bytes += status.st_size;
      }
    }
    ::closedir(dir);
    ::close(folder);
  }

  fs::path folder_;
};

TEST_F(FileTreeTest, DeepTreesAreCopiedAndRemovedWholeWithTheMacsOpenFiles) {
  const struct Case {
    const char* name;
    int depth;
    std::string folderName;
    int files;
  } cases[] = {
      {"a chain deeper than the descriptors", 300, "d", 3},
      {"long names past the path limit", 60, std::string(100, 'n'), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string tree = path("tree"), copy = path("copy");
    makeChain(tree, c.depth, c.folderName, c.files);
    const Tally whole{2 * c.depth, c.depth * c.files, 10LL * c.depth * c.files};
    ASSERT_EQ(tally(tree), whole);
    {
      const MacOpenFiles limit;
      EXPECT_FALSE(copyItem(tree, copy));
      EXPECT_FALSE(removeItem(tree));
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_EQ(tally(copy), whole);
    EXPECT_FALSE(removeItem(copy));
    EXPECT_FALSE(fs::exists(fs::symlink_status(copy)));
  }
}

TEST_F(FileTreeTest, LinksStayLinksAndPermissionsAreCopied) {
  fs::create_directories(path("outside"));
  std::ofstream(path("outside/kept.txt")) << "kept";
  fs::create_directories(path("tree/inner"));
  std::ofstream(path("tree/inner/notes.txt")) << "notes";
  fs::permissions(path("tree/inner/notes.txt"), fs::perms(0640));
  fs::permissions(path("tree/inner"), fs::perms(0750));
  fs::create_directory_symlink(path("outside"), path("tree/link"));

  EXPECT_FALSE(copyItem(path("tree"), path("copy")));
  ASSERT_TRUE(fs::is_symlink(path("copy/link")));
  EXPECT_EQ(fs::read_symlink(path("copy/link")), path("outside"));
  EXPECT_EQ(fs::status(path("copy/inner/notes.txt")).permissions(), fs::perms(0640));
  EXPECT_EQ(fs::status(path("copy/inner")).permissions(), fs::perms(0750));
  // A copy goes only where nothing is yet; a file is copied alone.
  EXPECT_EQ(copyItem(path("tree"), path("copy")), std::errc::file_exists);
  EXPECT_FALSE(copyItem(path("tree/inner/notes.txt"), path("notes copy.txt")));
  std::string copied;
  std::getline(std::ifstream(path("notes copy.txt")), copied);
  EXPECT_EQ(copied, "notes");

  // Removing a tree takes the link away, not what it leads to.
  EXPECT_FALSE(removeItem(path("tree")));
  EXPECT_TRUE(fs::exists(path("outside/kept.txt")));
  EXPECT_FALSE(removeItem(path("tree")));  // nothing there: nothing to do
}

// Every extended attribute of the item itself at `path`, links not followed,
// by name.
std::map<std::string, std::string> attributesOf(const std::string& path) {
  std::map<std::string, std::string> attributes;
  std::string names(1 << 16, '\0');
  const ssize_t listed = ::llistxattr(path.c_str(), names.data(), names.size());
  EXPECT_GE(listed, 0) << path;
  for (std::size_t at = 0; listed > 0 && at < static_cast<std::size_t>(listed);) {
    const std::string name = names.c_str() + at;
    at += name.size() + 1;
    std::string value(1 << 16, '\0');
    const ssize_t size = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
    EXPECT_GE(size, 0) << path << " " << name;
    value.resize(static_cast<std::size_t>(std::max<ssize_t>(size, 0)));
    attributes[name] = value;
  }
  return attributes;
}

void setAttribute(const std::string& path, const std::string& macName, const std::string& value) {
  ASSERT_EQ(
      ::setxattr(path.c_str(), linuxAttributeName(macName).c_str(), value.data(), value.size(), 0),
      0)
      << path;
}

// As the Mac's file manager copies: a file's and a folder's extended
// attributes go with them, at every level; a link stays a link, and what it
// leads to is neither read for it nor written.
TEST_F(FileTreeTest, ExtendedAttributesAreCopiedWithFilesAndFoldersAndLinksStayLinks) {
  const std::string kTags = "com.apple.metadata:_kMDItemUserTags";
  // Binary property lists hold zero bytes.
  constexpr char kWorkRed[] = "bplist00\xa2\x01\x02TWorkURed\n6\0\x08";
  const std::string workRed(kWorkRed, sizeof kWorkRed - 1);
  fs::create_directories(path("outside"));
  std::ofstream(path("outside/target.txt")) << "target";
  setAttribute(path("outside/target.txt"), kTags, "outside");
  fs::create_directories(path("tree/inner/deeper"));
  std::ofstream(path("tree/inner/deeper/notes.txt")) << "notes";
  std::ofstream(path("tree/plain.txt")) << "plain";
  setAttribute(path("tree"), kTags, workRed);
  setAttribute(path("tree"), "com.apple.FinderInfo", std::string(32, '\x01'));
  setAttribute(path("tree/inner"), kTags, "inner");
  setAttribute(path("tree/inner/deeper/notes.txt"), kTags, workRed);
  setAttribute(path("tree/inner/deeper/notes.txt"), "com.apple.quarantine", "0081;6512;Mail;");
  fs::create_symlink(path("outside/target.txt"), path("tree/inner/link"));
  fs::permissions(path("tree/inner/deeper/notes.txt"), fs::perms(0440));

  EXPECT_FALSE(copyItem(path("tree"), path("copy")));
  for (const char* item :
       {"", "/inner", "/inner/deeper", "/inner/deeper/notes.txt", "/plain.txt", "/inner/link"}) {
    SCOPED_TRACE(item);
    EXPECT_EQ(attributesOf(path("copy") + item), attributesOf(path("tree") + item));
  }
  EXPECT_EQ(attributesOf(path("copy/inner/deeper/notes.txt")).size(), 2u);
  EXPECT_EQ(attributesOf(path("copy"))[linuxAttributeName(kTags)], workRed);
  ASSERT_TRUE(fs::is_symlink(path("copy/inner/link")));
  EXPECT_EQ(fs::read_symlink(path("copy/inner/link")), path("outside/target.txt"));
  EXPECT_EQ(attributesOf(path("outside/target.txt")),
            (std::map<std::string, std::string>{{linuxAttributeName(kTags), "outside"}}));

  // A file and a link copied alone.
  EXPECT_FALSE(copyItem(path("tree/inner/deeper/notes.txt"), path("notes copy.txt")));
  EXPECT_EQ(attributesOf(path("notes copy.txt")),
            attributesOf(path("tree/inner/deeper/notes.txt")));
  EXPECT_EQ(fs::status(path("notes copy.txt")).permissions(), fs::perms(0440));
  EXPECT_FALSE(copyItem(path("tree/inner/link"), path("link copy")));
  EXPECT_TRUE(fs::is_symlink(path("link copy")));
  EXPECT_TRUE(attributesOf(path("link copy")).empty());
}

// The top folder's entry kept to the last goes only after everything else
// below; one of the same name deeper down is nothing special; every removal
// is told, the link's and the item's own included.
TEST_F(FileTreeTest, TheEntryKeptToTheLastGoesAfterAllElseAndEveryRemovalIsTold) {
  fs::create_directories(path("outside"));
  fs::create_directories(path("tree/sub"));
  for (const char* name : {"tree/keep", "tree/a.txt", "tree/sub/keep", "tree/sub/b.txt"})
    std::ofstream(path(name)) << "x";
  fs::create_directory_symlink(path("outside"), path("tree/link"));

  std::vector<bool> keptWasThere;
  const RemovalOptions options{.keptToLast = "keep", .keptAside = {}, .removed = [&] {
                                 keptWasThere.push_back(fs::exists(path("tree/keep")));
                               }};
  EXPECT_FALSE(removeItem(path("tree"), options));
  // a.txt, link, sub/keep, sub/b.txt and sub in some order, then keep, then tree.
  EXPECT_EQ(keptWasThere, (std::vector<bool>{true, true, true, true, true, false, false}));
  EXPECT_FALSE(fs::exists(fs::symlink_status(path("tree"))));
  EXPECT_TRUE(fs::exists(path("outside")));
}

// A build still writing while its folder is removed: an entry the walk never
// saw, moved there under a new name or written, stands beside the kept entry
// once all it saw is gone. The kept entry stays with it, and the removal
// says that the folder is still there; another removal takes it all.
TEST_F(FileTreeTest, TheEntryKeptToTheLastStaysBesideAnEntryThatAppearedMeanwhile) {
  const struct Case {
    const char* name;
    std::function<void()> change;
    const char* appeared;
  } cases[] = {
      {"a folder moved under a new name",
       [&] { fs::rename(path("tree/sub"), path("tree/sub.moved")); }, "tree/sub.moved/b.txt"},
      {"a file moved up under a new name",
       [&] { fs::rename(path("tree/sub/b.txt"), path("tree/b.moved")); }, "tree/b.moved"},
      {"a file written", [&] { std::ofstream(path("tree/new.txt")) << "x"; }, "tree/new.txt"},
  };
  for (const Case& c : cases) {
    fs::create_directories(path("tree/sub"));
    for (const char* name : {"tree/keep", "tree/a.txt", "tree/sub/b.txt"})
      std::ofstream(path(name)) << "x";
    // The top's files go before any folder below is entered: the change
    // comes after "a.txt" went and before "sub" is walked.
    bool isChanged = false;
    const RemovalOptions options{.keptToLast = "keep", .keptAside = ".keep aside", .removed = [&] {
                                   if (!std::exchange(isChanged, true)) c.change();
                                 }};
    EXPECT_TRUE(removeItem(path("tree"), options)) << c.name;
    EXPECT_TRUE(fs::exists(path("tree/keep"))) << c.name;
    EXPECT_TRUE(fs::exists(path(c.appeared))) << c.name;
    EXPECT_FALSE(fs::exists(path("tree/a.txt"))) << c.name;

    EXPECT_FALSE(removeItem(path("tree"), options)) << c.name;
    EXPECT_FALSE(fs::exists(fs::symlink_status(path("tree")))) << c.name;
  }
}

// An entry that comes in after the folder was read for the last time and
// before the folder itself goes: the folder stays, so its kept entry comes
// back from where it waited as it was, bytes and permissions, and the
// folder stays recognisable; one of the kept entry's name that came in is
// left as it came.
TEST_F(FileTreeTest, TheEntryKeptToTheLastComesBackWhenTheFolderThenStays) {
  constexpr char kInfo[] = "bplist00\xd1\x01\x02\0kept";
  const std::string info(kInfo, sizeof kInfo - 1);
  const struct Case {
    const char* name;
    std::function<void()> change;
    const char* appeared;
    std::string keptBytes;
  } cases[] = {
      {"a file written", [&] { std::ofstream(path("tree/late.o")) << "x"; }, "tree/late.o", info},
      {"a folder moved in", [&] { fs::rename(path("elsewhere"), path("tree/moved")); },
       "tree/moved/b.txt", info},
      {"a file of the kept name written", [&] { std::ofstream(path("tree/keep")) << "new"; },
       "tree/keep", "new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(path("tree/sub"));
    fs::create_directories(path("elsewhere"));
    std::ofstream(path("elsewhere/b.txt")) << "x";
    std::ofstream(path("tree/keep"), std::ios::binary) << info;
    fs::permissions(path("tree/keep"), fs::perms(0640));
    std::ofstream(path("tree/sub/a.txt")) << "x";
    bool isChanged = false;
    const RemovalOptions options{
        .keptToLast = "keep", .keptAside = ".keep aside", .removed = [&] {
          if (!fs::exists(path("tree/keep")) && !std::exchange(isChanged, true)) c.change();
        }};
    EXPECT_TRUE(removeItem(path("tree"), options));
    EXPECT_TRUE(isChanged);
    EXPECT_TRUE(fs::exists(path(c.appeared)));
    EXPECT_FALSE(fs::exists(path("tree/sub")));
    std::ifstream kept(path("tree/keep"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), c.keptBytes);
    if (c.keptBytes == info) {
      EXPECT_EQ(fs::status(path("tree/keep")).permissions(), fs::perms(0640));
    }

    EXPECT_FALSE(removeItem(path("tree"), options));
    EXPECT_FALSE(fs::exists(fs::symlink_status(path("tree"))));
    removeItem(path("elsewhere"));
  }
}

// A kept entry that is a link comes back as the same link, its target as
// it was (a missing one too) and untouched.
TEST_F(FileTreeTest, AKeptLinkComesBackAsTheSameLink) {
  for (const std::string& target : {path("elsewhere/info"), std::string("../gone/info")}) {
    SCOPED_TRACE(target);
    fs::create_directories(path("tree/sub"));
    fs::create_directories(path("elsewhere"));
    std::ofstream(path("elsewhere/info")) << "info";
    fs::create_symlink(target, path("tree/keep"));
    std::ofstream(path("tree/sub/a.txt")) << "x";
    bool isChanged = false;
    const RemovalOptions options{
        .keptToLast = "keep", .keptAside = ".keep aside", .removed = [&] {
          if (!fs::exists(fs::symlink_status(path("tree/keep"))) && !std::exchange(isChanged, true))
            std::ofstream(path("tree/late.o")) << "x";
        }};
    EXPECT_TRUE(removeItem(path("tree"), options));
    EXPECT_TRUE(isChanged);
    ASSERT_TRUE(fs::is_symlink(path("tree/keep")));
    EXPECT_EQ(fs::read_symlink(path("tree/keep")).string(), target);
    std::ifstream info(path("elsewhere/info"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(info), {}), "info");

    EXPECT_FALSE(removeItem(path("tree"), options));
    EXPECT_FALSE(fs::exists(fs::symlink_status(path("tree"))));
    EXPECT_TRUE(fs::exists(path("elsewhere/info")));
    removeItem(path("elsewhere"));
  }
}

// The kept entry goes aside and back by renaming, writing nothing: under a
// file-size limit far below its size (the signal of a write past it at its
// default, which ends the process) it comes back whole, and nothing else of
// the removal is left in the folder or beside it.
TEST_F(FileTreeTest, AKeptFileComesBackWholeUnderAFileSizeLimit) {
  fs::create_directories(path("tree"));
  std::ofstream(path("tree/keep")) << "bplist00 kept whole";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit small{4, 4};
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) ::_exit(2);
    bool isChanged = false;
    const RemovalOptions options{
        .keptToLast = "keep", .keptAside = ".keep aside", .removed = [&] {
          if (!std::exchange(isChanged, true))
            ::close(::open(path("tree/late.o").c_str(), O_WRONLY | O_CREAT, 0644));
        }};
    const bool stays = static_cast<bool>(removeItem(path("tree"), options));
    ::_exit(stays && isChanged ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(path("tree")))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"keep", "late.o"}));
  std::ifstream kept(path("tree/keep"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "bplist00 kept whole");
  EXPECT_FALSE(fs::exists(path(".keep aside")));
}

// Where the kept entry waits while the folder goes: what a removal cut
// short left standing there goes with the folder, and stays while the
// folder does (here an entry came in while it was being emptied).
TEST_F(FileTreeTest, WhatWaitsAsideGoesOnlyWithTheFolder) {
  for (const bool folderGoes : {true, false}) {
    SCOPED_TRACE(folderGoes ? "the folder goes" : "the folder stays");
    fs::create_directories(path("tree/sub"));
    std::ofstream(path("tree/sub/a.txt")) << "x";
    std::ofstream(path(".keep aside")) << "left by a removal cut short";
    bool isChanged = folderGoes;
    const RemovalOptions options{.keptToLast = "keep", .keptAside = ".keep aside", .removed = [&] {
                                   if (!std::exchange(isChanged, true))
                                     std::ofstream(path("tree/new.txt")) << "x";
                                 }};
    EXPECT_EQ(static_cast<bool>(removeItem(path("tree"), options)), !folderGoes);
    EXPECT_EQ(fs::exists(path(".keep aside")), !folderGoes);
    if (!folderGoes) {
      EXPECT_FALSE(removeItem(path("tree"), options));
      EXPECT_FALSE(fs::exists(path(".keep aside")));
    }
  }
}

// The kept entry moves aside without taking the place of what stands
// there: an older one of it, left by a removal cut short while the folder
// holds the newer, goes first, whether the folder then goes or stays; a
// folder standing there is never touched, and the kept entry stays in the
// folder, which stays too.
TEST_F(FileTreeTest, TheKeptEntryMovesAsideWithoutReplacingWhatStandsThere) {
  const auto bytesOf = [](const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const struct Case {
    const char* name;
    bool isAsideAFolder;
    bool isRaced;  // an entry comes in once the kept one went aside
  } cases[] = {
      {"an older one, the folder goes", false, false},
      {"an older one, the folder stays", false, true},
      {"a folder", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(path("tree/sub"));
    std::ofstream(path("tree/sub/a.txt")) << "x";
    std::ofstream(path("tree/keep")) << "newer";
    if (c.isAsideAFolder) {
      fs::create_directories(path(".keep aside"));
      std::ofstream(path(".keep aside/mine.txt")) << "mine";
    } else {
      std::ofstream(path(".keep aside")) << "older";
    }
    bool isChanged = false;
    const RemovalOptions options{
        .keptToLast = "keep", .keptAside = ".keep aside", .removed = [&] {
          if (c.isRaced && !fs::exists(path("tree/keep")) && !std::exchange(isChanged, true))
            std::ofstream(path("tree/late.o")) << "x";
        }};
    const bool stays = static_cast<bool>(removeItem(path("tree"), options));
    EXPECT_EQ(stays, c.isRaced || c.isAsideAFolder);
    EXPECT_EQ(isChanged, c.isRaced);
    EXPECT_FALSE(fs::exists(path("tree/sub")));
    if (stays) {
      EXPECT_EQ(bytesOf(path("tree/keep")), "newer");
    }
    if (c.isAsideAFolder) {
      EXPECT_EQ(bytesOf(path(".keep aside/mine.txt")), "mine");
    } else {
      EXPECT_FALSE(fs::exists(path(".keep aside")));
    }
    removeItem(path("tree"));
    removeItem(path(".keep aside"));
  }
}

}  // namespace
}  // namespace platform
