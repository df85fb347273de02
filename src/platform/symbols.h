#pragma once
// Private functions and classes that the program finds by name at run time,
// as a Mac program finds them with the dynamic loader's default search and the
// Objective-C runtime. A name is resolved once, on its first lookup, and the
// answer (a function, or nothing) is remembered for the life of the table, so
// a caller tests for presence and quietly leaves its feature out when a name
// is missing. Which names exist is up to the Mac behind the platform: the
// simulator provides them, and a scenario or a test can take some away.

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A private function's name together with the signature the program calls it
// with. The constants live in platform/private_functions.h.
template <class Sig>
struct Symbol {
  std::string_view name;
};

// An object of a class found by name: answers whether it responds to a
// selector and gives a method's implementation to call directly.
class RuntimeObject {
 public:
  virtual ~RuntimeObject() = default;
  bool respondsTo(const std::string& selector) const { return methods_.count(selector) != 0; }
  // The implementation of `selector` with the signature `Sig`; absent when the
  // object does not respond to it or the signature does not match.
  template <class Sig>
  std::optional<std::function<Sig>> method(const std::string& selector) const {
    auto it = methods_.find(selector);
    if (it == methods_.end()) return std::nullopt;
    if (auto f = std::any_cast<std::function<Sig>>(&it->second)) return *f;
    return std::nullopt;
  }
  template <class Sig>
  void addMethod(const std::string& selector, std::function<Sig> implementation) {
    methods_[selector] = std::move(implementation);
  }

 private:
  std::map<std::string, std::any> methods_;
};

// A class found by name: "alloc" makes an object, which may be nothing.
struct RuntimeClass {
  std::string name;
  std::function<std::shared_ptr<RuntimeObject>()> alloc;
};

class SymbolTable {
 public:
  SymbolTable() = default;
  SymbolTable(const SymbolTable&) = delete;
  SymbolTable& operator=(const SymbolTable&) = delete;

  // Resolves `symbol` on first use and remembers the answer. Absent when the
  // name does not exist, or exists with another signature.
  template <class Sig>
  std::optional<std::function<Sig>> lookup(Symbol<Sig> symbol) {
    const std::any* found = resolve(std::string(symbol.name));
    if (!found) return std::nullopt;
    if (auto f = std::any_cast<std::function<Sig>>(found)) return *f;
    return std::nullopt;
  }
  // Presence alone (also resolves and remembers).
  template <class Sig>
  bool has(Symbol<Sig> symbol) {
    return lookup(symbol).has_value();
  }
  // An Objective-C class by name, resolved once like a function.
  std::optional<RuntimeClass> lookupClass(const std::string& name);

  // How many times `name` was resolved (0 or 1): the answer is never looked up again.
  int resolutions(const std::string& name) const;
  bool isResolved(const std::string& name) const;

  // --- For the Mac behind the platform ---
  template <class Sig>
  void provide(Symbol<Sig> symbol, std::function<Sig> function) {
    std::lock_guard<std::mutex> guard(mutex_);
    available_[std::string(symbol.name)] = std::move(function);
  }
  void provideClass(RuntimeClass cls);
  // Takes a name away. A name already resolved keeps its remembered answer,
  // as a looked-up address stays valid in a running process.
  void remove(const std::string& name);
  bool isAvailable(const std::string& name) const;

 private:
  const std::any* resolve(const std::string& name);

  mutable std::mutex mutex_;
  std::map<std::string, std::any> available_;
  std::map<std::string, std::optional<std::any>> resolved_;
  std::map<std::string, RuntimeClass> classes_;
  std::map<std::string, std::optional<RuntimeClass>> resolvedClasses_;
  std::map<std::string, int> resolutions_;
};

}  // namespace platform
