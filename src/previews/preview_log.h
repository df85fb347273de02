#pragma once
// The previews' log: the controller's hover lines and the cards' deals and
// folds, all at the debug level in the "Preview" category.

#include "base/log.h"

namespace strandle {

const base::Logger& previewLog();

}  // namespace strandle
