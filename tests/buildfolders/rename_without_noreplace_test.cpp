// The cleaner on a volume whose rename cannot refuse to replace, as network
// file systems answer: the info file goes aside by a hard link and an unlink
// instead, which refuse to replace as well, and where the volume has no hard
// links either it goes last in place. Either way Clean All removes every
// folder for good, and nothing that stands where the info file would go is
// ever replaced. The volume is played by a filter on the child process's
// system calls, so the test holds however the program is linked.

#include <linux/filter.h>
#include <linux/fs.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "buildfolders/derived_data.h"
#include "buildfolders/derived_data_fixture.h"
#include "buildfolders/folder_removal.h"
#include "platform/plist.h"

namespace strandle {
namespace {

using RenameWithoutNoReplaceTest = DerivedDataFixture;

// For the life of this process, a rename asked not to replace fails with
// `renameError`, and with `linkError` other than 0 every hard link fails
// with it; all else goes on. Whether it took.
bool refuseNoReplaceRename(int renameError, int linkError) {
  const auto answer = [](int error) {
    return static_cast<std::uint32_t>(SECCOMP_RET_ERRNO | (error & SECCOMP_RET_DATA));
  };
  std::vector<sock_filter> program = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
  if (linkError != 0) {
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_linkat, 0, 1));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, answer(linkError)));
#ifdef SYS_link
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_link, 0, 1));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, answer(linkError)));
#endif
  }
  // renameat2's flags, the fifth argument: their low word.
  program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 0, 4));
  program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS,
                             static_cast<std::uint32_t>(offsetof(seccomp_data, args) + 8 * 4)));
  program.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, RENAME_NOREPLACE, 0, 1));
  program.push_back(BPF_STMT(BPF_RET | BPF_K, answer(renameError)));
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0;
}

// Runs `work` in a child process on such a volume; its exit code, or -1
// when it did not end by itself. 10: the volume could not be played.
int exitOnVolume(int renameError, int linkError, const std::function<int()>& work) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) ::_exit(refuseNoReplaceRename(renameError, linkError) ? work() : 10);
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Clean All on the volume: the list is empty at once and after the reload
// that follows a folder left on disk, and the next reload, on any volume,
// lists nothing: no folder or info file is left in DerivedData.
TEST_F(RenameWithoutNoReplaceTest, CleanAllRemovesEveryFolderForGood) {
  const struct Case {
    const char* name;
    int renameError;
    int linkError;  // 0: hard links work
    bool isLinkLeftWaiting = false;
  } cases[] = {
      {"EINVAL, hard links work", EINVAL, 0},
      {"ENOSYS, hard links work", ENOSYS, 0},
      {"EOPNOTSUPP, hard links work", EOPNOTSUPP, 0},
      {"EINVAL, a link of the info file left waiting by a deletion killed before its unlink",
       EINVAL, 0, true},
      {"EINVAL, no hard links (EPERM)", EINVAL, EPERM},
      {"EINVAL, no hard links (EXDEV)", EINVAL, EXDEV},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string name : {"App", "Tool"}) {
      const fs::path folder = makeFolder(name + "-1", makeProject("P/" + name + ".xcodeproj"));
      writeFile(folder / "top", 10);
      writeFile(folder / "Build" / "Obj" / "a.o", 10);
    }
    if (c.isLinkLeftWaiting)
      fs::create_hard_link(root() / "App-1" / "info.plist", root() / infoWaitingName("App-1"));

    EXPECT_EQ(exitOnVolume(c.renameError, c.linkError,
                           [&] {
                             DerivedData model;
                             model.reload();
                             settle();
                             if (model.folders()->size() != 2) return 2;
                             model.deleteFolders(model.folders().get());
                             if (!model.folders()->empty()) return 3;
                             settle();
                             return model.folders()->empty() ? 0 : 1;
                           }),
              0);
    EXPECT_TRUE(fs::is_empty(root()));
    DerivedData model;
    model.reload();
    settle();
    EXPECT_TRUE(model.folders()->empty());
    fs::remove_all(root());
    fs::create_directories(root());
  }
}

// On the volume with hard links, an object file comes in once the info file
// has gone aside, and with it, in one row, a new info file: the folder
// stays, its old info file goes back only where no new one stands (the new
// one stays byte for byte and the old one waits aside), the next reload
// lists the folder as the info file in it says, and Clean All then leaves
// nothing behind.
TEST_F(RenameWithoutNoReplaceTest, TheInfoFileGoesBackWithoutReplacingOneThatCameIn) {
  const struct Case {
    const char* name;
    bool isNewInfoWritten;
    const char* listedAs;
  } cases[] = {
      {"an object file came in", false, "App"},
      {"an object file and a new info file came in", true, "New"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = makeFolder("App-1", makeProject("P/App.xcodeproj"));
    writeFile(folder / "Build" / "Obj" / "a.o", 10);
    const std::string oldInfo = bytesOf(folder / "info.plist");
    const std::string newProject = makeProject("P/New.xcodeproj");

    // 0: the race took place and the folder stayed.
    EXPECT_EQ(
        exitOnVolume(EINVAL, 0,
                     [&] {
                       bool isRaced = false;
                       const bool isGone = removeFolderTree(folder, [&] {
                         std::error_code ec;
                         if (isRaced || fs::exists(fs::symlink_status(folder / "info.plist", ec)))
                           return;
                         isRaced = true;
                         writeFile(folder / "late.o", 10);
                         if (c.isNewInfoWritten)
                           platform::writePlistFile(
                               (folder / "info.plist").string(),
                               platform::PlistDict{{"WorkspacePath", newProject}});
                       });
                       return isGone ? 11 : isRaced ? 0 : 1;
                     }),
        0);
    EXPECT_TRUE(fs::exists(folder / "late.o"));
    EXPECT_FALSE(fs::exists(folder / "Build"));
    const fs::path waiting = root() / infoWaitingName("App-1");
    if (c.isNewInfoWritten) {
      EXPECT_NE(bytesOf(folder / "info.plist"), oldInfo);
      EXPECT_EQ(bytesOf(waiting), oldInfo);
    } else {
      EXPECT_EQ(bytesOf(folder / "info.plist"), oldInfo);
      EXPECT_FALSE(fs::exists(fs::symlink_status(waiting)));
    }

    DerivedData model;
    model.reload();
    settle();
    ASSERT_EQ(model.folders()->size(), 1u);
    EXPECT_EQ(model.folders()->front().name, c.listedAs);
    model.deleteFolders(model.folders().get());
    settle();
    EXPECT_TRUE(fs::is_empty(root()));
  }
}

}  // namespace
}  // namespace strandle
