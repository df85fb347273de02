#pragma once
// The keep-awake tool's panel and its model.

#include "tools/keep_awake.h"

namespace strandle {

class KeepAwakePanel {
 public:
  KeepAwakePanel();
  KeepAwakePanel(const KeepAwakePanel&) = delete;
  KeepAwakePanel& operator=(const KeepAwakePanel&) = delete;

  KeepAwake& keepAwake() { return keepAwake_; }

 private:
  KeepAwake keepAwake_;
};

}  // namespace strandle
