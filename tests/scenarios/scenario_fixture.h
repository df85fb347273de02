#pragma once
// Runs strandle the way the executable does, with its arguments, in a
// temporary folder that the test owns, and reads back what the run left: the
// exit status, what it printed, the state dump and the home's preferences.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "main/runner.h"
#include "platform/file_tree.h"
#include "platform/plist.h"

namespace strandle {

// Changes into a folder for the life of the object (the default outputs are
// relative to where strandle runs).
class InFolder {
 public:
  explicit InFolder(const std::filesystem::path& folder)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~InFolder() { std::filesystem::current_path(previous_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

class ScenarioRunTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "strandle-scenario-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  // A deep home goes too, with the Mac's few open files.
  void TearDown() override { platform::removeItem(folder_.string()); }

  static std::string scenario(const std::string& name) {
    return std::string(STRANDLE_TEST_DATA_DIR) + "/" + name;
  }
  std::string path(const std::string& name) const { return (folder_ / name).string(); }

  Outcome run(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    Outcome o;
    o.status = runStrandle(arguments, out, err);
    o.out = out.str();
    o.err = err.str();
    return o;
  }

  static nlohmann::json readJSON(const std::string& file) {
    std::ifstream in(file);
    EXPECT_TRUE(in) << file;
    return nlohmann::json::parse(in, nullptr, false);
  }

  // A value of a preference plist in the home folder, if any.
  std::optional<platform::PlistValue> preference(const std::string& home, const std::string& domain,
                                                 const std::string& key) const {
    const auto plist = platform::readPlistFile(home + "/Library/Preferences/" + domain + ".plist");
    if (!plist) return std::nullopt;
    if (const auto* v = plist->find(key)) return *v;
    return std::nullopt;
  }

  std::filesystem::path folder_;
};

}  // namespace strandle
