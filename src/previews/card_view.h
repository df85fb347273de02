#pragma once
// One window card of the fan above a hovered app: a 228 × 174 layer-backed
// view that hosts a WindowCard for its whole life and only gives it new
// content. It takes the pointer only while it is raised, so a card that falls
// away lets clicks pass to whatever lies behind it. It plays the rise (fade
// in over 0.22 s while springing up 10 pt) and the drop (fade out over
// 0.48 s while falling 80 pt and blurring to 8); both start from what is on
// screen, so turning a card around mid-flight never jumps.
//
// The cards controller makes a pool of them in its panel and keeps them for
// the life of the process. Main thread.

#include <cstdint>
#include <memory>

#include "base/geometry.h"
#include "base/weak.h"
#include "ui/hosting_view.h"
#include "ui/native_view.h"

namespace strandle {

class CardContent;
class PreviewController;

class CardView : public ui::NativeView {
 public:
  static constexpr double kRiseDuration = 0.22;
  static constexpr double kDropDuration = 0.48;
  // Where a prepared card starts, and how far a dropped card falls.
  static constexpr double kStartOffset = -10;
  static constexpr double kDropOffset = -80;
  static constexpr double kDropBlur = 8;

  // The controller is handed to the card face, not kept by the view.
  explicit CardView(PreviewController* controller);
  ~CardView() override;

  std::string kind() const override { return "CardView"; }
  // Nothing while the card is not raised.
  ui::NativeView* hitTest(base::Point pointInSuperview) override;

  // Places the card at `origin` (panel content coordinates), shown but
  // transparent and 10 pt low, without animations or blur.
  void prepare(base::Point origin);
  // Raises (`up`) or drops the card after `delay` seconds; `fresh` when it
  // was just prepared.
  void animate(bool up, bool fresh, double delay);

  CardContent& content() const { return *content_; }
  const std::shared_ptr<CardContent>& sharedContent() const { return content_; }
  const std::shared_ptr<ui::FirstClickHostingView>& hosting() const { return hosting_; }

  // From the start of a rise until the start of a drop or a reset.
  bool isUp = false;
  // Animations started on this card; a blur clean-up acts only for the last.
  std::int64_t flight = 0;

 private:
  std::shared_ptr<CardContent> content_;
  std::shared_ptr<ui::FirstClickHostingView> hosting_;
  base::WeakPtrFactory<CardView> weakFactory_{this};
};

}  // namespace strandle
