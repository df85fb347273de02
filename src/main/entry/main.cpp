// The strandle executable: plays the Mac's part for the program (see
// main/runner.h) and turns the run into an exit status.

#include <unistd.h>
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "main/open_file_limit.h"
#include "main/runner.h"

namespace {

// A crash ends the run with status 1 and a line that says so, whatever it hit.
extern "C" void onFatalSignal(int signal) {
  static constexpr char kMessage[] = "strandle: crashed (fatal signal)\n";
  (void)!write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  std::signal(signal, SIG_DFL);
  _exit(1);
}

// An interrupt or a termination request ends the run in order, so that the
// temporary home it made is removed.
extern "C" void onStopSignal(int signal) {
  strandle::requestStop(signal);
}

}  // namespace

int main(int argc, char** argv) {
  // As a Mac app starts: 256 open files.
  if (!strandle::lowerOpenFileLimitToTheMacs())
    std::cerr << "strandle: the open-file limit could not be lowered to "
              << strandle::kMacOpenFileLimit << "\n";
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(s, onFatalSignal);
  for (int s : {SIGINT, SIGTERM}) std::signal(s, onStopSignal);
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return strandle::runStrandle(arguments, std::cout, std::cerr);
}
