#pragma once
// The window a tip stands in: a borderless, non-activating panel one level
// above the bars, on every Space and beside full-screen windows, that never
// becomes key or main and lets every click and hover through to what lies
// below. Its content is a TipView on the frosted popover material with
// 16-point rounded corners, on every system version. The tip controller
// fills and places it; it fades in over 0.18 s and out over 0.12 s, and a
// fade-out orders it out only if no other fade came after it.

#include <memory>

#include "base/geometry.h"
#include "base/weak.h"
#include "panelkit/bar_tip.h"
#include "ui/hosting_view.h"
#include "ui/window.h"
#include "ui/window_fade.h"

namespace strandle {

class TipPanel : public ui::Window {
 public:
  static constexpr double kCornerRadius = 16;
  static constexpr double kFadeInDuration = 0.18;
  static constexpr double kFadeOutDuration = 0.12;

  // Hidden: alpha 0, not ordered in, showing the pinned apps' tip.
  TipPanel();
  ~TipPanel() override;

  bool canBecomeKeyWindow() const override;
  bool canBecomeMainWindow() const override;

  ui::HostingView& hosting() const { return *hosting_; }
  // Fades started so far; a fade-out's completion acts only while it is the last.
  int fade() const { return fade_; }

  // The size the content asked for when its tip was last shown; zero at first.
  base::Size contentSize{};
  // The tip last put into the panel.
  BarTip tip = BarTip::pinnedApps;

  // Moves and sizes the panel; the content and shadow follow only a new size.
  void place(base::Rect frame);
  void fadeIn();
  void fadeOut();

 private:
  std::shared_ptr<ui::HostingView> hosting_;
  int fade_ = 0;
  ui::WindowFade alpha_{*this};
  base::WeakPtrFactory<TipPanel> weakFactory_{this};
};

}  // namespace strandle
