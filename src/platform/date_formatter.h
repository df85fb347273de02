#pragma once
// A plain date formatter with a fixed format ("yyyy-MM-dd HH.mm") and
// otherwise default settings, as DateFormatter with only `dateFormat` set:
// it writes in the user's time zone and locale (Calendar::current()). Made
// once, used for many dates; one thread at a time.

#include <memory>
#include <string>

#include "base/time.h"

namespace platform {

class DateFormatter {
 public:
  explicit DateFormatter(const std::string& format);
  ~DateFormatter();
  DateFormatter(const DateFormatter&) = delete;
  DateFormatter& operator=(const DateFormatter&) = delete;

  // `date` in the format; empty when the format was refused.
  std::string string(base::Date date) const;

 private:
  struct Format;
  std::unique_ptr<Format> format_;
};

}  // namespace platform
