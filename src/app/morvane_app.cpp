/*
 * Ties the delegate's time as the application's delegate to the life of this object.
 */
#include "app/morvane_app.h"

#include "base/main_thread.h"
#include "platform/platform.h"

namespace strandle {

MorvaneApp::MorvaneApp() : delegate_(base::makeMainThreadUnique<AppDelegate>()) {
  platform::Platform::current().application().setDelegate(delegate_.get());
}

ui::Scene MorvaneApp::body() const {
  return ui::Scene::settings([] {
    expectMainThread("MorvaneApp.body");
    return ui::View();
  });
}

MorvaneApp::~MorvaneApp() {
  auto& application = platform::Platform::current().application();
  // Runs before `delegate_` is released, and leaves a delegate that someone else has set since.
  if (application.delegate() == delegate_.get()) application.setDelegate(nullptr);
}

}  // namespace strandle
