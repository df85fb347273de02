#pragma once
// The application type that the entry point runs. The program has no window
// of its own: its only scene (`body`) is an empty settings scene that it
// never opens; the settings the user sees are a floating panel.
// Making it creates the one `AppDelegate` (and with it the whole object
// graph) and makes it the delegate of the shared application, which then
// delivers "did finish launching", reopen and "will terminate" to it.

#include "app/app_delegate.h"
#include "base/main_thread_release.h"
#include "ui/scene.h"

namespace strandle {

class MorvaneApp {
 public:
  MorvaneApp();
  ~MorvaneApp();
  MorvaneApp(const MorvaneApp&) = delete;
  MorvaneApp& operator=(const MorvaneApp&) = delete;

  AppDelegate& delegate() { return *delegate_; }
  // A single settings scene whose content is an empty view.
  ui::Scene body() const;

 private:
  // Released on the main thread, wherever the application type goes.
  base::MainThreadUnique<AppDelegate> delegate_;
};

}  // namespace strandle
