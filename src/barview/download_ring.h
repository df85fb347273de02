#pragma once
// The small round badge a favourite lays over its icon while files arrive
// in it: a ring that fills clockwise from the top with the known part of
// the downloads, or a quarter arc that turns once a second while the sizes
// are unknown, and in its centre a downward arrow, the number of files under
// way, or a check mark once everything is done. It holds only its inputs;
// the spinner redraws on every frame while it shows. Main thread.

#include <string>

#include "files/file_progress.h"
#include "ui/color.h"
#include "ui/view.h"

namespace strandle {

struct DownloadRing {
  // How long the arc takes to reach a new length, linearly.
  static constexpr double kArcDuration = 0.2;

  FileProgress::Status status;
  double diameter = 0;
  ui::Color tint;

  // The stroke of the track and the arc: 0.12 of the diameter, at least 2.
  double lineWidth() const;
  // What the centre shows: "checkmark", the count, or "arrow.down".
  std::string centre() const;
  // The part of the circle the arc covers; none for the spinner.
  std::optional<double> arcLength() const;

  ui::View body() const;
};

}  // namespace strandle
