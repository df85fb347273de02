#pragma once
// The program on a simulated Mac whose home folder has real files in a
// favourite folder (Downloads, the first favourite), with the stack
// controller and helpers to open a stack and to choose from a menu as the
// user would.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/dock_store.h"
#include "platform/menus.h"
#include "platform/platform.h"
#include "program_fixture.h"
#include "stacks/stack_controller.h"

namespace strandle {

namespace fs = std::filesystem;

class StacksTest : public ProgramTest {
 protected:
  void SetUp() override { boot("{}"); }

  StackController& stacks() { return controller().stacks(); }
  DockStore& store() { return controller().store(); }
  std::string downloads() const { return mac_->home() + "/Downloads"; }
  StackItem downloadsStack() {
    return StackItem{FileURL::fromPath(downloads(), true), StackArrangement::name,
                     StackLayout::grid};
  }
  std::string makeFile(const std::string& name, const std::string& text = "abc") {
    const std::string path = downloads() + "/" + name;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  void open() { stacks().toggle(downloadsStack(), {600, 0, 60, 60}); }
  // The names listed in the open stack, section by section.
  std::vector<std::string> listed() {
    std::vector<std::string> names;
    for (const auto& s : stacks().model.sections.get())
      for (const auto& f : s.files) names.push_back(f.fileName);
    return names;
  }
  // Shows `menu` and chooses `answer` ("Title" or "Title > Item").
  void choose(const platform::Menu& menu, const std::string& answer) {
    mac().queueMenuAnswer(answer);
    platform::Platform::current().menus().popUp(menu, {});
  }
  bool exists(const std::string& path) { return fs::exists(fs::symlink_status(path)); }
};

}  // namespace strandle
