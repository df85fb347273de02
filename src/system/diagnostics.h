#pragma once
// The program's watch on its own cost, started once launching has finished.
// For now starting it only checks where it runs; the sampling and the minute
// summary come with the diagnostics themselves.

namespace strandle {

struct Diagnostics {
  static void start();
};

}  // namespace strandle
