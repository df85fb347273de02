#pragma once
// What Python's plistlib, a reader of the Mac's formats written apart from
// the library the program uses, makes of property lists.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"

namespace strandle::testing_support {

// The lists' values as one JSON array, null for a list plistlib refuses;
// discarded when Python cannot be run. One run of Python for all of them,
// as it is slow to start. Only for values JSON can hold (strings, numbers,
// Booleans, arrays, dictionaries).
inline nlohmann::json plistlibReads(const std::vector<std::vector<std::uint8_t>>& lists) {
  std::vector<std::string> args = {"python3", "-c",
                                   "import json,plistlib,sys\n"
                                   "def read(path):\n"
                                   "  try:\n"
                                   "    return plistlib.load(open(path,'rb'))\n"
                                   "  except Exception:\n"
                                   "    return None\n"
                                   "print(json.dumps([read(p) for p in sys.argv[1:]]))\n"};
  // Named by the process: test binaries run side by side share the folder.
  const std::string prefix = ::testing::TempDir() + "plistlib-" + std::to_string(::getpid());
  for (std::size_t i = 0; i < lists.size(); ++i) {
    args.push_back(prefix + "-input-" + std::to_string(i) + ".plist");
    std::ofstream file(args.back(), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(lists[i].data()),
               static_cast<std::streamsize>(lists[i].size()));
  }
  const std::string out = prefix + "-output.json";
  const std::vector<std::string> inputs(args.begin() + 3, args.end());
  const bool ran = runProgram(std::move(args), out) == 0;
  std::stringstream text;
  text << std::ifstream(out).rdbuf();
  for (const std::string& file : inputs) std::remove(file.c_str());
  std::remove(out.c_str());
  if (!ran) return nlohmann::json::value_t::discarded;
  return nlohmann::json::parse(text.str(), nullptr, false);
}

}  // namespace strandle::testing_support
