// Scenario files: any bytes either load or fail with a ScenarioError that
// names the fault; nothing else may escape, as it would end a run "crashed".

#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    (void)sim::Scenario::parse(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const sim::ScenarioError&) {
  }
  return 0;
}
