#pragma once
// A fresh random UUID in its canonical upper-case form, 8-4-4-4-12 hex
// digits (NSUUID().uuidString).

#include <string>

namespace platform {

std::string newUUIDString();

}  // namespace platform
