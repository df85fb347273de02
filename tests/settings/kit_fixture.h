#pragma once
// One window on a virtual clock hosting a view of the settings kit, without
// the program or a simulated Mac: for the kit's pieces on their own.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/scheduler.h"
#include "ui/hosting_view.h"
#include "ui/window.h"

namespace strandle {

class KitTest : public testing::Test {
 protected:
  // Shows the view built by `body` (built again on every pass) in a window
  // of `size` at the screen's origin.
  void show(std::function<ui::View()> body, base::Size size = {400, 200}) {
    host_ = std::make_shared<ui::HostingView>(std::move(body));
    window_.setFrame({0, 0, size.width, size.height});
    window_.setContentView(host_);
    window_.orderFrontRegardless();
    host_->update();
  }
  // Lets the pending passes run.
  void settle() { scheduler_.advanceBy(base::Seconds(0.001)); }
  void advance(base::Seconds dt) { scheduler_.advanceBy(dt); }
  // Clicks the centre of the view labelled `label`.
  void clickOn(const std::string& label) {
    host_->update();
    const auto found = window_.findAccessible(label);
    ASSERT_TRUE(found) << label;
    window_.click(found->center(), true);
    settle();
  }
  bool shows(const std::string& label) {
    host_->update();
    return window_.findAccessible(label).has_value();
  }
  std::string dump() {
    host_->update();
    return host_->layoutDump();
  }
  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  base::Scheduler scheduler_{base::Scheduler::Mode::virtualTime};
  ui::Window window_{"test"};
  std::shared_ptr<ui::HostingView> host_;
};

}  // namespace strandle
