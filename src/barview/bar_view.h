#pragma once
// The bar's declarative view, built anew for each bar frame. It holds what a
// bar shows from: the model, the application controller, the bar panel's
// frame, the Dock warning and the bar's own icon bouncer. Until the bar's
// sections exist it draws nothing over the bar's background but the warning
// label, when there is one.

#include <memory>
#include <optional>
#include <string>

#include "base/geometry.h"
#include "ui/view.h"

namespace strandle {

class AppController;
class DockStore;
class IconBouncer;

class BarView {
 public:
  BarView(DockStore& store, AppController& app, base::Rect barFrame,
          std::optional<std::string> warning, std::shared_ptr<IconBouncer> bouncer);

  DockStore& store() const { return *store_; }
  AppController& app() const { return *app_; }
  const base::Rect& barFrame() const { return barFrame_; }
  const std::optional<std::string>& warning() const { return warning_; }
  const std::shared_ptr<IconBouncer>& bouncer() const { return bouncer_; }

  ui::View body() const;

 private:
  DockStore* store_;
  AppController* app_;
  base::Rect barFrame_;
  std::optional<std::string> warning_;
  std::shared_ptr<IconBouncer> bouncer_;
};

}  // namespace strandle
