// The cleaner's walks under a Mac app's limit of 256 open files: chains of
// folders far deeper than that, with a folder waiting beside every level,
// measure exactly in every run and are deleted whole, also with only a few
// descriptors free; and a deletion killed after any of its steps, raced by
// a rename or by a file written at its last step, or run on a full disk or
// under a file-size limit, leaves the folder listed at the next scan, so
// that it can be deleted again. While the folder goes its info file waits
// beside it under a name no other folder's can be, reached by names however
// deep the DerivedData folder lies, and read as it reads inside the folder.

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "buildfolders/derived_data.h"
#include "buildfolders/derived_data_fixture.h"
#include "buildfolders/folder_removal.h"
#include "buildfolders/folder_walk.h"
#include "platform/plist.h"
#include "platform/sha256.h"

namespace strandle {
namespace {

class FolderWalksTest : public DerivedDataFixture {
 protected:
  // The folder of the project "App", alone, is listed at the next reload,
  // and Clean All then deletes it whole.
  void expectListedThenDeletedWhole(const fs::path& folder);
};

// A Mac app's soft limit on open files, for the life of the value; the limit
// before it afterwards. The limit is the process's own, so tests running in
// other processes keep theirs.
class MacOpenFileLimit {
 public:
  MacOpenFileLimit() {
    ::getrlimit(RLIMIT_NOFILE, &before_);
    rlimit lowered = before_;
    lowered.rlim_cur = std::min<rlim_t>(256, before_.rlim_cur);
    isLowered_ = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
  }
  ~MacOpenFileLimit() { ::setrlimit(RLIMIT_NOFILE, &before_); }
  MacOpenFileLimit(const MacOpenFileLimit&) = delete;
  MacOpenFileLimit& operator=(const MacOpenFileLimit&) = delete;

  bool isLowered() const { return isLowered_; }

 private:
  rlimit before_{};
  bool isLowered_ = false;
};

// Another part of the process holding every descriptor the limit allows but
// `free` of them.
class OtherOpenFiles {
 public:
  explicit OtherOpenFiles(int free) {
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) held_.push_back(fd);
    for (int i = 0; i < free && !held_.empty(); ++i) {
      ::close(held_.back());
      held_.pop_back();
    }
  }
  ~OtherOpenFiles() {
    for (int fd : held_) ::close(fd);
  }
  OtherOpenFiles(const OtherOpenFiles&) = delete;
  OtherOpenFiles& operator=(const OtherOpenFiles&) = delete;

 private:
  std::vector<int> held_;
};

struct Chain {
  int levels;
  std::size_t nameLength;  // of each level's folder
  int sideFiles;           // in the folder beside each level
};

// `chain.levels` nested folders inside `folder` and beside each level a
// folder "side" with `chain.sideFiles` files of a few hundred bytes. Made
// from descriptors, as a chain of long names grows past the path limit.
// Gives the bytes its files take on disk, each read back once it is closed.
std::int64_t makeChain(const fs::path& folder, const Chain& chain) {
  const std::string name(chain.nameLength, 'd');
  std::int64_t total = 0;
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int level = 0; level < chain.levels && fd >= 0; ++level) {
    ::mkdirat(fd, "side", 0755);
    const int side = ::openat(fd, "side", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int f = 0; f < chain.sideFiles && side >= 0; ++f) {
      const std::string file = "f" + std::to_string(f);
      const std::string content(100 + static_cast<std::size_t>(level * 37 + f * 11) % 900, 'x');
      const int out = ::openat(side, file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (out < 0) continue;
      const bool isWritten =
          ::write(out, content.data(), content.size()) == static_cast<ssize_t>(content.size());
      ::close(out);
      struct stat info {};
      if (isWritten && ::fstatat(side, file.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        total += static_cast<std::int64_t>(info.st_blocks) * 512;
    }
    if (side >= 0) ::close(side);
    ::mkdirat(fd, name.c_str(), 0755);
    const int inner = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    fd = inner;
  }
  if (fd >= 0) ::close(fd);
  return total;
}

std::int64_t blocksOf(const fs::path& file) {
  struct stat info {};
  return ::lstat(file.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_blocks) * 512 : -1;
}

// Entries below `folder`, folders included.
int entriesBelow(const fs::path& folder) {
  int count = 0;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::end(it); ++it) ++count;
  return count;
}

std::vector<std::string> listedNames(const std::vector<DerivedDataFolder>& folders) {
  std::vector<std::string> out;
  for (const auto& f : folders) out.push_back(f.name);
  return out;
}

void FolderWalksTest::expectListedThenDeletedWhole(const fs::path& folder) {
  DerivedData model;
  model.reload();
  settle();
  ASSERT_EQ(listedNames(model.folders().get()), (std::vector<std::string>{"App"}));
  EXPECT_EQ(model.folders()->front().url, folder);
  model.deleteFolders(model.folders().get());
  settle();
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder)));
}

TEST_F(FolderWalksTest, ChainsDeeperThanTheLimitMeasureExactlyInEveryRun) {
  struct Case {
    const char* name;
    Chain chain;
  };
  const std::vector<Case> cases = {
      {"400 levels, a file beside each", {400, 1, 1}},
      {"800 levels, 40 files beside each", {800, 1, 40}},
      {"60 levels of 100-character names, past the path limit", {60, 100, 3}},
  };
  std::vector<std::int64_t> bytes;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    fs::create_directories(root() / std::to_string(i));
    bytes.push_back(makeChain(root() / std::to_string(i), cases[i].chain));
  }
  // The tree of 100-character names whose deepest levels hold files and a link.
  const fs::path deep = root() / "deep";
  fs::create_directories(deep);
  const std::int64_t deepBytes = makeDeepTree(deep, 60, 20, 10'000, home());

  const MacOpenFileLimit limit;
  ASSERT_TRUE(limit.isLowered());
  for (const unsigned helpers : {0u, 3u}) {
    FolderWalkers walkers(helpers);
    for (int run = 0; run < 3; ++run) {
      for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(walkers.measure(root() / std::to_string(i)), bytes[i])
            << cases[i].name << ", " << helpers << " helpers, run " << run;
      EXPECT_EQ(walkers.measure(deep), deepBytes) << helpers << " helpers, run " << run;
    }
  }
  EXPECT_EQ(DerivedData::folderSize(root() / "1"), bytes[1]);
}

// Clean All of folders deeper than the limit: each goes whole, and a link
// inside one goes as a link.
TEST_F(FolderWalksTest, CleanAllDeletesChainsDeeperThanTheLimitWhole) {
  const fs::path precious = home() / "Documents/Precious";
  writeText(precious / "thesis.txt", "years of work");
  const fs::path chain = makeFolder("Chain-1", makeProject("P/Chain.xcodeproj"));
  const std::int64_t chainBytes = blocksOf(chain / "info.plist") + makeChain(chain, {300, 1, 1});
  const fs::path deep = makeFolder("Deep-1", makeProject("P/Deep.xcodeproj"));
  const std::int64_t deepBytes = blocksOf(deep / "info.plist") +
                                 makeDeepTree(deep, 60, 20, 10'000, precious) +
                                 makeChain(deep, {60, 100, 1});

  const MacOpenFileLimit limit;
  ASSERT_TRUE(limit.isLowered());
  DerivedData model;
  model.reload();
  settle();
  ASSERT_EQ(listedNames(model.folders().get()), (std::vector<std::string>{"Chain", "Deep"}));
  EXPECT_EQ(model.sizes()->at(chain), chainBytes);
  EXPECT_EQ(model.sizes()->at(deep), deepBytes);

  model.deleteFolders(model.folders().get());
  settle();
  EXPECT_FALSE(fs::exists(fs::symlink_status(chain)));
  EXPECT_FALSE(fs::exists(fs::symlink_status(deep)));
  EXPECT_TRUE(fs::exists(precious / "thesis.txt"));
  model.reload();
  settle();
  EXPECT_TRUE(model.folders()->empty());
}

// The rest of the process holds all descriptors but a few: the walks let go
// of what they keep and still measure and delete whole.
TEST_F(FolderWalksTest, WithOnlyAFewDescriptorsFreeTheWalksStillMeasureAndDeleteWhole) {
  const fs::path chain = root() / "Chain-1";
  fs::create_directories(chain);
  const std::int64_t bytes = makeChain(chain, {150, 1, 1});

  const MacOpenFileLimit limit;
  ASSERT_TRUE(limit.isLowered());
  const OtherOpenFiles others(4);
  FolderWalkers walkers(0);
  EXPECT_EQ(walkers.measure(chain), bytes);
  EXPECT_TRUE(removeFolderTree(chain));
  EXPECT_FALSE(fs::exists(fs::symlink_status(chain)));
}

// Removes `folder` in a child process that is killed, from here, right
// after its `removals`-th removal; whether it was. `atRemoval` runs in the
// child after each removal, with their count so far.
bool killedWhileRemoving(const fs::path& folder, int removals,
                         const std::function<void(int)>& atRemoval = {}) {
  int told[2];
  if (::pipe2(told, O_CLOEXEC) != 0) return false;
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::close(told[0]);
    int count = 0;
    removeFolderTree(folder, [&] {
      ++count;
      if (atRemoval) atRemoval(count);
      if (count < removals) return;
      const char byte = 1;
      if (::write(told[1], &byte, 1) != 1) ::_exit(1);
      for (;;) ::pause();
    });
    ::_exit(0);
  }
  ::close(told[1]);
  // Nothing to read once the child has ended without reaching that removal.
  char byte = 0;
  ssize_t got = 0;
  do got = ::read(told[0], &byte, 1);
  while (got < 0 && errno == EINTR);
  ::close(told[0]);
  if (got == 1) ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  return got == 1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Killed at any point of a deletion, the folder keeps its info file to the
// last: the next scan lists what is left, and Clean All then deletes it.
TEST_F(FolderWalksTest, ADeletionKilledMidwayLeavesTheFolderListedAtTheNextScan) {
  // A few thousand files: some beside the info file, the most in folders.
  const auto makeBuildFolder = [&](const std::string& name) {
    const fs::path folder = makeFolder(name, makeProject("P/" + name + "/App.xcodeproj"));
    for (int f = 0; f < 10; ++f) writeFile(folder / ("top" + std::to_string(f)), 10);
    for (int d = 0; d < 30; ++d)
      for (int f = 0; f < 100; ++f)
        writeFile(folder / "Build" / ("Obj" + std::to_string(d)) / std::to_string(f), 10);
    return folder;
  };
  const int below = 10 + 1 + 30 + 30 * 100;  // all but the info file
  struct Case {
    const char* name;
    const char* folder;
    int removals;
  };
  const std::vector<Case> cases = {
      {"after the first removal", "First-1", 1},
      {"halfway", "Half-1", below / 2},
      {"with only the info file left", "Last-1", below},
  };
  for (const Case& c : cases) {
    const fs::path folder = makeBuildFolder(c.folder);
    ASSERT_EQ(entriesBelow(folder), below + 1);
    ASSERT_TRUE(killedWhileRemoving(folder, c.removals)) << c.name;
    EXPECT_EQ(entriesBelow(folder), below + 1 - c.removals) << c.name;
    EXPECT_TRUE(fs::exists(folder / "info.plist")) << c.name;
    EXPECT_EQ(listedNames(DerivedData::scan()).size(), 1u) << c.name;

    DerivedData model;
    model.reload();
    settle();
    ASSERT_EQ(model.folders()->size(), 1u) << c.name;
    EXPECT_EQ(model.folders()->front().url, folder) << c.name;
    model.deleteFolders(model.folders().get());
    settle();
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder))) << c.name;
  }
}

// Clean All while the build still writes: "Build" is moved to "Build.moved"
// once the deletion has begun, so the walk finds no "Build" and never sees
// "Build.moved". The info file stays beside it, the next reload lists the
// folder, and Clean All then deletes it whole.
TEST_F(FolderWalksTest, ADeletionRacedByARenameLeavesTheFolderListed) {
  const fs::path folder = makeFolder("App-1", makeProject("P/App.xcodeproj"));
  writeFile(folder / "top", 10);
  for (int f = 0; f < 20; ++f) writeFile(folder / "Build" / "Obj" / std::to_string(f), 10);

  // The top's files go before any folder below is entered.
  bool isMoved = false;
  EXPECT_FALSE(removeFolderTree(folder, [&] {
    if (!std::exchange(isMoved, true)) fs::rename(folder / "Build", folder / "Build.moved");
  }));
  EXPECT_TRUE(fs::exists(folder / "info.plist"));
  EXPECT_EQ(entriesBelow(folder / "Build.moved"), 1 + 20);

  expectListedThenDeletedWhole(folder);
}

// Clean All while the build still writes at the folder's top: an object
// file comes in once the info file, the last entry, has gone and before the
// folder itself goes. The folder stays with its info file back byte for
// byte, the next reload lists it, and Clean All then deletes it whole.
TEST_F(FolderWalksTest, ADeletionRacedAtItsLastStepPutsTheInfoFileBack) {
  const fs::path folder = makeFolder("App-1", makeProject("P/App.xcodeproj"));
  writeFile(folder / "Build" / "Obj" / "a.o", 10);
  const auto bytesOf = [](const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string info = bytesOf(folder / "info.plist");
  ASSERT_FALSE(info.empty());

  bool isWritten = false;
  EXPECT_FALSE(removeFolderTree(folder, [&] {
    if (!fs::exists(folder / "info.plist") && !std::exchange(isWritten, true))
      writeFile(folder / "late.o", 10);
  }));
  EXPECT_TRUE(isWritten);
  EXPECT_FALSE(fs::exists(folder / "Build"));
  EXPECT_EQ(bytesOf(folder / "info.plist"), info);

  expectListedThenDeletedWhole(folder);
}

// A build folder whose "info.plist" is a link to a property list is listed
// (the scan follows the link). When its removal fails at the last step the
// link comes back as the same link and the log says the folder is listed
// again; when what stands there then is no property list, the log says it
// is not.
TEST_F(FolderWalksTest, ALinkedInfoFileIsPutBackAndTheLogSaysWhetherTheFolderIsListed) {
  const struct {
    const char* name;
    bool infoTakenByAFolder;
    const char* logged;
  } cases[] = {
      {"put back", false, "it is listed again"},
      {"a folder of its name came in", true, "so it is not listed again"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = makeFolder("App-1", makeProject("P/App.xcodeproj"));
    const fs::path target = home() / "infos" / "App.plist";
    fs::create_directories(target.parent_path());
    fs::rename(folder / "info.plist", target);
    fs::create_symlink(target, folder / "info.plist");
    writeFile(folder / "Build" / "Obj" / "a.o", 10);
    const std::size_t logged = mac_.logEntries().size();

    bool isWritten = false;
    EXPECT_FALSE(DerivedData::removeFolder(folder, [&] {
      if (!fs::exists(fs::symlink_status(folder / "info.plist")) &&
          !std::exchange(isWritten, true)) {
        writeFile(folder / "late.o", 10);
        if (c.infoTakenByAFolder) fs::create_directory(folder / "info.plist");
      }
    }));
    EXPECT_TRUE(isWritten);
    EXPECT_FALSE(fs::exists(folder / "Build"));
    EXPECT_EQ(fs::is_symlink(folder / "info.plist"), !c.infoTakenByAFolder);
    if (!c.infoTakenByAFolder) {
      EXPECT_EQ(fs::read_symlink(folder / "info.plist"), target);
    }
    ASSERT_GT(mac_.logEntries().size(), logged);
    const std::string& line = mac_.logEntries().back().message;
    EXPECT_NE(line.find("not deleted whole; "), std::string::npos) << line;
    EXPECT_NE(line.find(c.logged), std::string::npos) << line;

    if (!c.infoTakenByAFolder) expectListedThenDeletedWhole(folder);
    removeFolderTree(folder);
    EXPECT_TRUE(fs::exists(target));
    fs::remove_all(target.parent_path());
  }
}

// Killed right after any step of a deletion, a folder still on disk is
// listed at the next scan, and Clean All then deletes it whole with nothing
// left beside it: while the folder itself goes, its info file waits beside
// it, also when an object file came in at that moment and for a folder whose
// name is too long to carry the waiting file's own suffix. An info file
// that is a relative link is read waiting as it reads inside the folder:
// read from the DerivedData folder, it would lead nowhere, or to another
// project's list.
TEST_F(FolderWalksTest, ADeletionKilledAfterAnyStepLeavesAFolderOnDiskListed) {
  // The removals told, in order: "top", "a.o", "Obj", "Build", the info
  // file going aside, the folder itself.
  constexpr int kSteps = 6;
  constexpr int kInfoAside = 5;
  enum class Info { file, relativeLink, relativeLinkToAnotherFromTheRoot };
  struct Case {
    std::string name;
    std::string folder;
    int killedAfter;
    bool isLate;  // an object file moved in as the info file goes aside
    Info info = Info::file;
  };
  std::vector<Case> cases;
  for (int step = 1; step <= kSteps; ++step)
    cases.push_back(
        {"after step " + std::to_string(step), "App-" + std::to_string(step), step, false});
  cases.push_back({"an object file came in", "Late-1", kInfoAside, true});
  cases.push_back({"a name of 250 bytes", std::string(248, 'N') + "-1", kInfoAside, false});
  cases.push_back({"a relative link", "Rel-1", kInfoAside, false, Info::relativeLink});
  cases.push_back({"a relative link naming another project's list from DerivedData", "Rel-2",
                   kInfoAside, false, Info::relativeLinkToAnotherFromTheRoot});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = makeFolder(c.folder, makeProject("P/App.xcodeproj"));
    writeFile(folder / "top", 10);
    writeFile(folder / "Build" / "Obj" / "a.o", 10);
    const fs::path late = home() / "late.o";
    if (c.isLate) writeFile(late, 10);
    // The link leads from the folder to Xcode/Lists; from the DerivedData
    // folder, to Developer/Lists.
    const std::string link = "../../Lists/" + c.folder + ".plist";
    if (c.info != Info::file) {
      fs::create_directories(root() / "../Lists");
      fs::rename(folder / "info.plist", folder / link);
      fs::create_symlink(link, folder / "info.plist");
    }
    if (c.info == Info::relativeLinkToAnotherFromTheRoot) {
      fs::create_directories(root() / "../../Lists");
      platform::writePlistFile(
          (root() / link).string(),
          platform::PlistDict{{"WorkspacePath", makeProject("P/Other.xcodeproj")}});
    }

    ASSERT_TRUE(killedWhileRemoving(folder, c.killedAfter, [&](int told) {
      if (c.isLate && told == kInfoAside) ::rename(late.c_str(), (folder / "late.o").c_str());
    }));
    if (c.killedAfter == kSteps) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(folder)));
      EXPECT_TRUE(DerivedData::scan().empty());
      continue;
    }
    ASSERT_TRUE(fs::exists(fs::symlink_status(folder)));
    expectListedThenDeletedWhole(folder);
    EXPECT_FALSE(fs::exists(fs::symlink_status(root() / infoWaitingName(c.folder))));
    if (c.info != Info::file) {
      EXPECT_TRUE(fs::exists(root() / "../Lists" / (c.folder + ".plist")));
    }
  }
}

// For the life of this process, every call that takes room on a disk
// (writing bytes, making a file, folder or link, and with `refusesRenames`
// renaming) fails with `error`, as on a full disk (ENOSPC) or with a spent
// quota (EDQUOT); reading, listing and removing go on. Whether it took.
bool refuseRoom(int error, bool refusesRenames) {
  std::vector<long> refused = {
      SYS_write,    SYS_writev,    SYS_pwrite64,        SYS_pwritev,
      SYS_pwritev2, SYS_fallocate, SYS_ftruncate,       SYS_truncate,
      SYS_linkat,   SYS_symlinkat, SYS_mkdirat,         SYS_mknodat,
      SYS_sendfile, SYS_splice,    SYS_copy_file_range, SYS_io_uring_setup};
#ifdef SYS_link
  refused.insert(refused.end(), {SYS_link, SYS_symlink, SYS_mkdir, SYS_mknod, SYS_creat});
#endif
  if (refusesRenames) refused.insert(refused.end(), {SYS_renameat, SYS_renameat2});
#ifdef SYS_rename
  if (refusesRenames) refused.push_back(SYS_rename);
#endif
  const auto refuse = static_cast<std::uint32_t>(SECCOMP_RET_ERRNO | (error & SECCOMP_RET_DATA));
  std::vector<sock_filter> program = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
  for (const long call : refused) {
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call), 0, 1));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, refuse));
  }
  // An open refused only when it makes a file: the flags' low word.
  std::vector<std::pair<long, int>> opens = {{SYS_openat, 2}};
#ifdef SYS_open
  opens.push_back({SYS_open, 1});
#endif
  for (const auto& [call, flagsArgument] : opens) {
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call), 0, 4));
    program.push_back(
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS,
                 static_cast<std::uint32_t>(offsetof(seccomp_data, args) + 8 * flagsArgument)));
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_CREAT, 0, 1));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, refuse));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  }
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0;
}

// Clean All while the build still writes, on a disk that has no room or
// under a file-size limit a third of the info file's size (its signal at
// the default, which ends the process): an object file comes in once the
// info file has gone aside, and the deletion, writing nothing, puts it back
// by renaming and runs to its end. Where renames are refused too, the info
// file never leaves. Either way the folder keeps its info file byte for
// byte, the next reload lists it, and Clean All then deletes it whole.
TEST_F(FolderWalksTest, ADeletionOnAFullDiskOrUnderAFileSizeLimitLeavesTheFolderListed) {
  const struct Case {
    const char* name;
    std::function<bool()> limit;  // run in the child; whether it took
    bool isRaced;
  } cases[] = {
      {"a full disk", [] { return refuseRoom(ENOSPC, false); }, true},
      {"a spent quota", [] { return refuseRoom(EDQUOT, false); }, true},
      {"a full disk that refuses renames", [] { return refuseRoom(ENOSPC, true); }, false},
      {"a file-size limit of 100,000 bytes",
       [] {
         const rlimit limit{100'000, 100'000};
         return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = root() / "App-1";
    fs::create_directories(folder);
    ASSERT_TRUE(platform::writePlistFile(
        (folder / "info.plist").string(),
        platform::PlistDict{{"WorkspacePath", makeProject("P/App.xcodeproj")},
                            {"Notes", std::string(300'000, 'n')}}));
    writeFile(folder / "Build" / "Obj" / "a.o", 10);
    const fs::path late = home() / "late.o";
    writeFile(late, 10);
    const auto bytesOf = [](const fs::path& file) {
      std::ifstream in(file, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string info = bytesOf(folder / "info.plist");
    ASSERT_GT(info.size(), 300'000u);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (!c.limit()) ::_exit(10);
      bool isRaced = false;
      const bool isGone = removeFolderTree(folder, [&] {
        std::error_code ec;
        if (!isRaced && !fs::exists(fs::symlink_status(folder / "info.plist", ec))) {
          isRaced = true;
          ::rename(late.c_str(), (folder / "late.o").c_str());
        }
      });
      ::_exit(isGone ? 11 : isRaced ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), c.isRaced ? 0 : 1);
    EXPECT_EQ(fs::exists(folder / "late.o"), c.isRaced);
    EXPECT_FALSE(fs::exists(folder / "Build"));
    EXPECT_EQ(bytesOf(folder / "info.plist"), info);

    expectListedThenDeletedWhole(folder);
    EXPECT_FALSE(fs::exists(fs::symlink_status(root() / infoWaitingName("App-1"))));
    fs::remove(late);
  }
}

// A folder `length` bytes long as a path, inside `base`, of names of at
// most 200 bytes.
fs::path folderOfPathLength(const fs::path& base, std::size_t length) {
  std::string path = base.string();
  for (std::size_t left = length - path.size(); left > 0;) {
    std::size_t step = std::min<std::size_t>(left, 201);
    if (left - step == 1) --step;  // no name of a slash alone
    path += "/" + std::string(step - 1, 'd');
    left -= step;
  }
  fs::create_directories(path);
  return path;
}

// A DerivedData folder deep enough that a folder's info file fits the path
// limit (4,095 bytes) while the place where it waits, 18 bytes longer, may
// not: the deletion moves it aside and back by names, so Clean All deletes
// the folder whole, and one killed with the info file waiting leaves the
// folder listed.
TEST_F(FolderWalksTest, CleanAllDeletesAFolderWhoseWaitingPlacePassesThePathLimit) {
  constexpr std::size_t kPathMax = 4095;
  const std::string name = "App-1";
  // Beyond the DerivedData folder: "/" and the waiting name.
  const std::size_t waitingBeyond = 1 + infoWaitingName(name).size();
  const struct Case {
    const char* name;
    std::size_t waitingPath;  // its length
    bool isKilledWithInfoAside;
  } cases[] = {
      {"the waiting place at the limit", kPathMax, false},
      {"the waiting place a byte past it", kPathMax + 1, false},
      {"the info file at the limit", kPathMax + 18, false},
      {"the info file at the limit, a deletion killed with it waiting", kPathMax + 18, true},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const fs::path dd =
        folderOfPathLength(home() / ("Deep" + std::to_string(i)), c.waitingPath - waitingBeyond);
    mac_.preferences().setAppValue("IDECustomDerivedDataLocation",
                                   platform::PlistValue(dd.string()), "com.apple.dt.Xcode");
    const fs::path folder = dd / name;
    fs::create_directory(folder);
    const auto info = platform::encodePlist(
        platform::PlistDict{{"WorkspacePath", makeProject("P/App.xcodeproj")}});
    std::ofstream(folder / "info.plist", std::ios::binary)
        .write(reinterpret_cast<const char*>(info.data()),
               static_cast<std::streamsize>(info.size()));
    writeFile(folder / "top", 10);
    ASSERT_EQ((folder / "info.plist").string().size(), c.waitingPath - 18);
    ASSERT_TRUE(fs::exists(folder / "info.plist"));

    // "top", then the info file aside.
    if (c.isKilledWithInfoAside) {
      ASSERT_TRUE(killedWhileRemoving(folder, 2));
      ASSERT_FALSE(fs::exists(folder / "info.plist"));
    }
    expectListedThenDeletedWhole(folder);
    EXPECT_TRUE(fs::is_empty(dd));
  }
}

// A folder of a 240-byte name, too long to wait under its own name, beside
// a folder named with the 64 hexadecimal digits of that name's digest: each
// folder's info file waits under a name of its own. Deleting either leaves
// the other's waiting list untouched, and after deletions killed with the
// info files waiting each folder is listed as its own project; Clean All
// then leaves nothing behind.
TEST_F(FolderWalksTest, AFolderNamedAfterTheDigestOfAnothersNameKeepsItsWaitingListApart) {
  const std::string longName = std::string(238, 'L') + "-1";
  const std::string hexName = platform::sha256HexString(platform::sha256(longName));
  ASSERT_EQ(longName.size(), 240u);
  // Killed after "top" and the info file aside; removed whole.
  enum class Step { killedWaiting, deleted };
  const struct Case {
    const char* name;
    std::vector<std::pair<const std::string*, Step>> steps;
  } cases[] = {
      {"the digest-named one waiting, the long-named one deleted",
       {{&hexName, Step::killedWaiting}, {&longName, Step::deleted}}},
      {"the long-named one waiting, the digest-named one deleted",
       {{&longName, Step::killedWaiting}, {&hexName, Step::deleted}}},
      {"both waiting, the long-named one first",
       {{&longName, Step::killedWaiting}, {&hexName, Step::killedWaiting}}},
      {"both waiting, the digest-named one first",
       {{&hexName, Step::killedWaiting}, {&longName, Step::killedWaiting}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path longFolder = makeFolder(longName, makeProject("P/Long.xcodeproj"));
    const fs::path hexFolder = makeFolder(hexName, makeProject("P/Hex.xcodeproj"));
    for (const fs::path& folder : {longFolder, hexFolder}) writeFile(folder / "top", 10);

    // Each folder's name and the project it is listed as.
    std::vector<std::pair<std::string, std::string>> expected = {{hexName, "Hex"},
                                                                 {longName, "Long"}};
    for (const auto& [folderName, step] : c.steps) {
      const fs::path folder = root() / *folderName;
      if (step == Step::killedWaiting) {
        ASSERT_TRUE(killedWhileRemoving(folder, 2));
        ASSERT_FALSE(fs::exists(folder / "info.plist"));
      } else {
        EXPECT_TRUE(removeFolderTree(folder));
        std::erase_if(expected, [&](const auto& listed) { return listed.first == *folderName; });
      }
    }
    std::vector<std::pair<std::string, std::string>> listed;
    for (const DerivedDataFolder& f : DerivedData::scan())
      listed.emplace_back(f.url.filename().string(), f.name);
    EXPECT_EQ(listed, expected);

    DerivedData model;
    model.reload();
    settle();
    model.deleteFolders(model.folders().get());
    settle();
    EXPECT_TRUE(fs::is_empty(root()));
  }
}

}  // namespace
}  // namespace strandle
