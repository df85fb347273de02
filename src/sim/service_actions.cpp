// Timeline actions and dump entries of the notification centre and the
// update framework:
//   {"do": "offerUpdate", "version": "2.0", "build": "200", "focus": false,
//    "userInitiated": false}  a check of the update framework finds an update
//   {"do": "updateAttention"}  the user looks at the update on offer
//   {"do": "finishUpdate"}     the framework ends its handling of the update
//   {"do": "clickNotification", "identifier": "update"}  the user clicks one

#include <fmt/format.h>

#include "sim/mac.h"
#include "sim/services.h"
#include "sim/timeline_fields.h"
#include "sim/updates.h"

namespace sim {

using nlohmann::json;

bool SimulatedMac::performServiceAction(const TimelineAction& a) {
  const std::string& what = a.action;
  if (what == "offerUpdate") {
    const std::string version = stringField(a, "version", "");
    if (version.empty()) throw ScenarioError(fmt::format("{}: missing key \"version\"", a.place));
    updateFramework_->offer({version, stringField(a, "build", version)},
                            boolField(a, "focus", false), boolField(a, "userInitiated", false));
  } else if (what == "updateAttention") {
    updateFramework_->userAttention();
  } else if (what == "finishUpdate") {
    updateFramework_->finishSession();
  } else if (what == "clickNotification") {
    const std::string identifier = stringField(a, "identifier", "");
    if (!userNotifications_->click(identifier))
      timelineErrors_.push_back(
          fmt::format("{}: no delivered notification \"{}\"", a.place, identifier));
  } else {
    return false;
  }
  return true;
}

json SimulatedMac::notificationsDump() const {
  json out = json::array();
  for (const auto& r : userNotifications_->posted) {
    bool delivered = false;
    for (const auto& d : userNotifications_->delivered)
      delivered = delivered || d.identifier == r.identifier;
    out.push_back({{"identifier", r.identifier},
                   {"title", r.title},
                   {"body", r.body},
                   {"delivered", delivered}});
  }
  return out;
}

json SimulatedMac::updatesDump() const {
  const SimUpdateFramework& u = *updateFramework_;
  return {{"started", u.started()},
          {"onOffer", u.current ? json(u.current->displayVersionString) : json(nullptr)},
          {"shownByFramework", u.shown},
          {"userChecks", u.userChecks}};
}

}  // namespace sim
