#include "app/morvane_app.h"

#include "platform/platform.h"

namespace strandle {

MorvaneApp::MorvaneApp() : delegate_(base::makeMainThreadUnique<AppDelegate>()) {
  platform::Platform::current().application().setDelegate(delegate_.get());
}

MorvaneApp::~MorvaneApp() {
  auto& application = platform::Platform::current().application();
  if (application.delegate() == delegate_.get()) application.setDelegate(nullptr);
}

}  // namespace strandle
