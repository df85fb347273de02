#pragma once
// Short number and rectangle texts for dumps and logs: at most two decimals,
// trailing zeros dropped ("12", "0.5", "39.6").

#include <string>

#include "base/geometry.h"

namespace ui {

std::string formatNumber(double v);
std::string formatRect(const base::Rect& r);  // "[x, y, w, h]"

}  // namespace ui
