#pragma once
// Readies the fonts the panels set their texts in while the program idles
// after launch, one font at a time, so that the first panel the user opens
// does not load them while it opens.

#include <cstddef>
#include <vector>

#include "base/run_loop.h"
#include "ui/text.h"

namespace strandle {

class FontPreparation {
 public:
  // Waits `delay` (the bars are up by then), then prepares a font each
  // `interval` at the scales of the screens there are then.
  void start(base::Seconds delay = base::Seconds(1), base::Seconds interval = base::Seconds(0.025));
  bool isDone() const { return !timer_.isValid(); }

  // The system font's sizes and weights the panels use.
  static std::vector<ui::Font> panelFonts();

 private:
  void prepareNext();

  std::vector<ui::Font> fonts_;
  std::vector<double> scales_;
  std::size_t next_ = 0;
  base::Timer timer_;
};

}  // namespace strandle
