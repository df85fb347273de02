#pragma once
// The simulated Mac's power management and screen saver.
//
// SimPower holds the power assertions that processes made (by type and name,
// with their time-outs on the scheduler's clock) and the power sources: by
// default one internal battery on mains power at 100 %, which a scenario or
// a test changes. SimDistributedNotifications delivers notifications posted
// to the session on the main thread. SimScreenSaver is the system's screen
// saver: it starts when its application is opened (after a short latency)
// or when the system's idle timer starts it, and says so through the
// distributed notifications "com.apple.screensaver.didstart"/"didstop".

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/time.h"
#include "platform/distributed_notifications.h"
#include "platform/power.h"

namespace sim {

class SimulatedMac;

// One assertion as the system holds it.
struct PowerAssertion {
  platform::IOPMAssertionID id = 0;
  std::string type;
  std::string name;
  std::uint32_t level = platform::pm::kAssertionLevelOn;
  // When it lapses by itself; none: held until released.
  std::optional<base::Instant> lapses;
};

class SimPower : public platform::PowerManagement {
 public:
  // The power source a scenario describes: "InternalBattery-0".
  static platform::PlistDict batterySource(bool onBattery, std::int64_t charge);

  SimPower();

  platform::AssertionResult createAssertion(
      const platform::AssertionDescription& description) override;
  platform::AssertionResult createAssertionWithName(const std::string& type, std::uint32_t level,
                                                    const std::string& name) override;
  platform::IOReturn releaseAssertion(platform::IOPMAssertionID id) override;
  std::optional<platform::PlistValue> copyPowerSourcesInfo() override;
  std::optional<platform::PlistValue> copyPowerSourcesList(
      const platform::PlistValue& info) override;
  std::optional<platform::PlistValue> powerSourceDescription(
      const platform::PlistValue& info, const platform::PlistValue& source) override;

  // The assertions in force now (made, not released, not lapsed), oldest first.
  std::vector<PowerAssertion> held() const;
  // The battery runs on battery power or on mains, at a charge in percent
  // (the first source that is an internal battery; added when there is none).
  void setBattery(std::optional<bool> onBattery, std::optional<std::int64_t> charge);

  // Every source's description, in the system's order; none: the Mac gives
  // no power-source information at all.
  std::optional<std::vector<platform::PlistDict>> sources;
  // Makes every create call fail (the system refuses).
  bool refuseAssertions = false;
  // How often each call was made, refused ones included.
  int creates = 0;
  int releases = 0;
  int sourceReads = 0;

 private:
  platform::AssertionResult add(PowerAssertion assertion);
  std::map<platform::IOPMAssertionID, PowerAssertion> assertions_;
  platform::IOPMAssertionID nextId_ = 0x1001;
};

class SimDistributedNotifications : public platform::DistributedNotificationCenter {
 public:
  [[nodiscard]] base::Subscription addObserver(
      const std::string& name, std::optional<std::string> object,
      std::function<void(const platform::DistributedNotification&)> handler) override;
  // Each observer hears it on the main thread, after the work queued so far.
  void post(const platform::DistributedNotification& notification) override;

  std::size_t observerCount() const { return observers_.observerCount(); }
  // The names of every notification posted, in order.
  std::vector<std::string> posted;

 private:
  base::Signal<const platform::DistributedNotification&> observers_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class SimScreenSaver {
 public:
  static constexpr const char* kEnginePath = "/System/Library/CoreServices/ScreenSaverEngine.app";
  static constexpr const char* kDidStart = "com.apple.screensaver.didstart";
  static constexpr const char* kDidStop = "com.apple.screensaver.didstop";
  // The engine's process, listed while the screen saver runs.
  static constexpr std::int32_t kEnginePid = 97;
  static constexpr const char* kEngineExecutable =
      "/System/Library/CoreServices/ScreenSaverEngine.app/Contents/MacOS/ScreenSaverEngine";

  explicit SimScreenSaver(SimDistributedNotifications& center) : center_(center) {}

  bool isRunning() const { return running_; }
  // The system starts or stops it (its idle timer, a key press); nothing
  // happens when it already is in that state.
  void start();
  void stop();
  // The engine ends without posting its stop notice.
  void crash() { running_ = false; }
  // Its application was opened: it starts after `startLatency` unless
  // `startsWhenOpened` is false.
  void engineOpened();

  bool startsWhenOpened = true;
  double startLatency = 0.4;
  int timesOpened = 0;

 private:
  SimDistributedNotifications& center_;
  bool running_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace sim
