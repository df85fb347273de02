#include "app/font_preparation.h"

#include <algorithm>

#include "platform/platform.h"
#include "platform/screens.h"

namespace strandle {

std::vector<ui::Font> FontPreparation::panelFonts() {
  std::vector<ui::Font> fonts;
  for (const double size : {8.0, 9.0, 10.0, 10.5, 11.0, 11.5, 12.0, 13.0})
    for (const ui::FontWeight weight : {ui::FontWeight::regular, ui::FontWeight::medium,
                                        ui::FontWeight::semibold, ui::FontWeight::bold})
      fonts.push_back(ui::Font::system(size, weight));
  return fonts;
}

void FontPreparation::start(base::Seconds delay, base::Seconds interval) {
  fonts_ = panelFonts();
  next_ = 0;
  timer_ = base::RunLoop::main().scheduledTimer(delay, false, [this, interval] {
    scales_.clear();
    for (const platform::Screen& screen : platform::Platform::current().screens().screens())
      if (std::find(scales_.begin(), scales_.end(), screen.backingScaleFactor) == scales_.end())
        scales_.push_back(screen.backingScaleFactor);
    timer_ = base::RunLoop::main().scheduledTimer(interval, true, [this] { prepareNext(); });
  });
}

void FontPreparation::prepareNext() {
  if (next_ < fonts_.size()) ui::prepareFont(fonts_[next_++], scales_);
  if (next_ >= fonts_.size()) timer_.invalidate();
}

}  // namespace strandle
