#pragma once
// What Python's plistlib, a reader of the Mac's formats written apart from
// the library the program uses, makes of property lists.

#include <gtest/gtest.h>

#include <cstdint>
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
  for (std::size_t i = 0; i < lists.size(); ++i) {
    args.push_back(::testing::TempDir() + "plistlib-input-" + std::to_string(i) + ".plist");
    std::ofstream file(args.back(), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(lists[i].data()),
               static_cast<std::streamsize>(lists[i].size()));
  }
  const std::string out = ::testing::TempDir() + "plistlib-output.json";
  if (runProgram(std::move(args), out) != 0) return nlohmann::json::value_t::discarded;
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  return nlohmann::json::parse(text.str(), nullptr, false);
}

}  // namespace strandle::testing_support
