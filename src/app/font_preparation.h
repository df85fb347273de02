#pragma once
// Readies the fonts the stack and clipboard panels set their texts and
// symbols in while the program idles after launch, one font at a time, so
// that the first of them the user opens does not load them while it opens.
// Only those: each font made holds about a tenth of a megabyte.

#include <cstddef>
#include <vector>

#include "base/run_loop.h"
#include "ui/text.h"

namespace strandle {

class FontPreparation {
 public:
  FontPreparation() = default;
  // Its timers point back at it.
  FontPreparation(const FontPreparation&) = delete;
  FontPreparation& operator=(const FontPreparation&) = delete;

  // Waits `delay` (the bars are up by then), then prepares a font each
  // `interval` at the scales of the screens there are then.
  void start(base::Seconds delay = base::Seconds(1), base::Seconds interval = base::Seconds(0.025));
  bool isDone() const { return !timer_.isValid(); }

  // The fonts of the panels' texts and of their symbol images.
  struct Fonts {
    std::vector<ui::Font> text, symbols;
  };
  static Fonts panelFonts();

 private:
  void prepareNext();

  Fonts fonts_;
  std::vector<double> scales_;
  std::size_t next_ = 0;
  base::Timer timer_;
};

}  // namespace strandle
