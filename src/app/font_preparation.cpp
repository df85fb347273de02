/*
 * One timer member serves two phases. A one-shot delay ends by collecting the distinct scales of
 * the screens, then a repeating tick takes its place and readies one font per firing, the texts
 * before the symbols, until both lists are used up.
 */
#include "app/font_preparation.h"

#include <algorithm>

#include "platform/platform.h"
#include "platform/screens.h"

namespace strandle {

FontPreparation::Fonts FontPreparation::panelFonts() {
  using ui::Font;
  using ui::FontWeight;
  return {
      .text = {Font::system(10), Font::system(11), Font::system(12),
               Font::system(12, FontWeight::medium), Font::system(13),
               Font::system(13, FontWeight::medium), Font::system(13, FontWeight::semibold)},
      .symbols = {Font::system(8, FontWeight::bold), Font::system(9, FontWeight::bold),
                  Font::system(10, FontWeight::semibold), Font::system(12, FontWeight::semibold)},
  };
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
  // `next_` counts through both lists as one: with 7 texts and 4 symbols, 7 picks symbol 0 and 10
  // the last one.
  const std::size_t texts = fonts_.text.size(), all = texts + fonts_.symbols.size();
  if (next_ < texts)
    ui::prepareFont(fonts_.text[next_], scales_);
  else if (next_ < all)
    ui::prepareSymbolFont(fonts_.symbols[next_ - texts], scales_);
  // The tick that handles the last font also stops the timer, which is what `isDone` reads.
  if (++next_ >= all) timer_.invalidate();
}

}  // namespace strandle
