#pragma once
// The content of the stack panel: a header with the folder button, the sort
// button and the layout picker, a divider, and a scrolling area with the
// folder's files in their sections, as a grid of large icons (five to a
// row) or a list of rows. It grows with the listing up to four grid rows
// and scrolls beyond. It keeps no data: it reads the stack model and hands
// the controller to the controls and files, which act through it. Main thread.

#include <cstdint>
#include <string>
#include <vector>

#include "files/stack_contents.h"
#include "ui/view.h"

namespace strandle {

class StackController;
struct StackModel;

struct StackView {
  static constexpr double kWidth = 504;
  static constexpr double kContentWidth = 476;
  static constexpr double kMaxScrollHeight = 416;  // four grid rows
  static constexpr double kBottomMargin = 14;

  StackModel& model;
  StackController& controller;

  ui::View body() const;

  // The height the sections need, from their counts alone.
  static double contentHeight(const std::vector<StackSection>& sections, bool isList);
  // The scrolling area's height: the content up to four grid rows, and the margin.
  static double scrollHeight(const std::vector<StackSection>& sections, bool isList);
};

// A file size in the Finder's style (units of 1,000 bytes, zero as a word).
std::string fileSizeText(std::int64_t bytes);

}  // namespace strandle
