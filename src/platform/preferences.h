#pragma once
// The user-defaults database: one property-list file per domain under
// ~/Library/Preferences ("<domain>.plist"). The program's own domain is its
// bundle identifier (UserDefaults.standard); other domains ("com.apple.dock",
// "com.apple.dt.Xcode") are reached with the CFPreferences app functions.
// Values are property-list values; a typed read of a value of another type
// reads as absent: text is no number and no Boolean, a Boolean is no number.
// Synchronizing writes what is pending and takes in what other processes
// wrote, and says whether what was set since the last one was stored. A
// file of the program's own domain that cannot be parsed is kept beside
// itself as "<domain>.plist.broken" (then "-2", "-3", …; never overwritten)
// before the first read or write of that domain, and logged once; a valid
// one too large to read stays where it is, is logged once and is never
// written over.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/plist.h"

namespace platform {

class Preferences {
 public:
  virtual ~Preferences() = default;

  // The program's own domain (its bundle identifier).
  virtual std::string applicationDomain() = 0;

  // A domain's file that is there but is not read: broken (no property
  // list, not a file at all, or a list whose root is no dictionary), or a
  // valid dictionary too large to read (`isTooLargeToRead`).
  struct UnreadableFile {
    std::string path;
    bool isTooLarge = false;
  };
  // What a copy of one value found: the value (none: the key is absent), or
  // a domain's file that is not read, which says nothing of any key.
  struct ValueRead {
    std::optional<PlistValue> value;
    std::optional<UnreadableFile> unreadableFile;
  };

  // CFPreferencesCopyAppValue / SetAppValue (absent value: remove) / AppSynchronize.
  // A domain whose file is there but is not read copies as one without the key.
  virtual std::optional<PlistValue> copyAppValue(const std::string& key,
                                                 const std::string& domain) = 0;
  virtual void setAppValue(const std::string& key, const std::optional<PlistValue>& value,
                           const std::string& domain) = 0;
  // False when something set in the domain since its last synchronize was
  // not stored (its file is there but is not read, or could not be
  // written); what was set is then forgotten, and the domain reads as its
  // file does.
  virtual bool appSynchronize(const std::string& domain) = 0;
  // `copyAppValue` told apart from a domain whose file is there but is not
  // read, for a caller that must not take that file's silence for an absent
  // key (and write over what it cannot see). Asked as often as wanted; the
  // file is still told once by `takeUnreadableFile`.
  virtual ValueRead readAppValue(const std::string& key, const std::string& domain) = 0;
  // Every key of a domain.
  virtual PlistDict copyDomain(const std::string& domain) = 0;
  // The file of `domain` when it is there but is not read, told once: the
  // store reads such a domain as empty and never writes over that file while
  // it is there, so that the caller can move a broken one aside. None
  // otherwise.
  virtual std::optional<UnreadableFile> takeUnreadableFile(const std::string& domain) {
    (void)domain;
    return std::nullopt;
  }
};

// Why a domain's file would not be read back with `value` stored under
// `key`: it is measured as it is written, a binary list, by the measure
// decodePlist holds a list to before reading it (`fitsReadBounds`). None
// when it would be read; else the key that takes the most of it, or one
// that cannot be read back at all, for the log. A write that would not be
// read back is not made, so the file stays as it is, and readable.
std::optional<std::string> whyNotReadBack(Preferences& preferences, const std::string& domain,
                                          const std::string& key, const PlistValue& value);

// The lenient readings of the preferences system itself, for what must read a
// value as a system reader does (the Dock reading "com.apple.dock"), never
// for the typed reads of the program's own settings.
//
// A stored value read as a number the way the preferences system reads one:
// an integer or a real, a Boolean as 0 or 1, or text that is a whole number
// or a decimal ("150", " -2.5 ", what `defaults write` stores without a type).
// Anything else, and text that is not all number, reads as absent.
std::optional<double> preferenceNumber(const PlistValue& value);
// `preferenceNumber` cut to an integer (towards zero); none when it does not fit.
std::optional<std::int64_t> preferenceInteger(const PlistValue& value);
// A Boolean, a number (non-zero is on), "YES"/"true"/"NO"/"false" in any case,
// or numeric text.
std::optional<bool> preferenceBoolean(const PlistValue& value);
// A stored value as the system's integer reader (`integerForKey:`) reads it:
// an integer as it is; a real cut towards zero; text that is all number
// (white space around it allowed, "12", " -3 ", "2.5", "1e20") as that
// number cut towards zero; a Boolean as 1 or 0. What lies beyond a 64-bit
// integer is the largest or the smallest one. Anything else reads as 0.
std::int64_t integerForValue(const PlistValue& value);

// UserDefaults: typed access to one domain (by default the program's own).
// A thin value over the installed Preferences.
class UserDefaults {
 public:
  explicit UserDefaults(Preferences& preferences);
  UserDefaults(Preferences& preferences, std::string domain);
  // UserDefaults.standard over the installed platform.
  static UserDefaults standard();

  const std::string& domain() const { return domain_; }

  std::optional<PlistValue> object(const std::string& key) const;
  std::optional<std::string> string(const std::string& key) const;
  // An integer, or a real cut towards zero when an integer holds it.
  std::optional<std::int64_t> integer(const std::string& key) const;
  // An integer or a real.
  std::optional<double> number(const std::string& key) const;
  std::optional<bool> boolean(const std::string& key) const;
  // The system's integer reader (`integerForKey:`): what `integerForValue`
  // makes of the stored value; 0 when there is none.
  std::int64_t integerForKey(const std::string& key) const;
  std::optional<PlistData> data(const std::string& key) const;
  std::optional<PlistArray> array(const std::string& key) const;
  std::optional<PlistDict> dictionary(const std::string& key) const;

  // Not made when the domain's file would then not be read back
  // (`whyNotReadBack`); the log says which key is too large.
  void set(const std::string& key, PlistValue value) const;
  void remove(const std::string& key) const;
  bool synchronize() const;

 private:
  // Moves an unreadable file of the program's own domain aside, once,
  // before it could be replaced. Other programs' files are left where they
  // are (the store still never writes over them).
  void keepUnreadableAside() const;

  Preferences* preferences_;
  std::string domain_;
  bool isOwnDomain_ = false;
};

}  // namespace platform
