#pragma once
// A display link: a callback once per frame of a screen, on the main thread,
// at whole multiples of the frame duration of the media clock (as a screen's
// refresh would fire it). It runs on the scheduler, so a test moves frames
// with advanceBy. Stops when invalidated or destroyed.

#include <functional>
#include <memory>

namespace ui {

class DisplayLink {
 public:
  // `framesPerSecond` is the screen's maximum refresh rate (60, 120, ...).
  DisplayLink(double framesPerSecond, std::function<void(const DisplayLink&)> callback);
  ~DisplayLink();
  DisplayLink(const DisplayLink&) = delete;
  DisplayLink& operator=(const DisplayLink&) = delete;

  bool isPaused() const;
  void setPaused(bool paused);
  void invalidate();
  bool isValid() const;

  double duration() const;         // one frame
  double timestamp() const;        // media time of the frame that fires now
  double targetTimestamp() const;  // media time of the next frame

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace ui
