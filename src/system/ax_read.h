#pragma once
// Timed reads of other apps' Accessibility attributes. Each reader copies one
// attribute, checks that it has the type the caller expects and times the
// call into the per-process call statistics of the diagnostics, failures and
// wrong types included, so that the minute summary can say which apps made
// the program wait. Only attribute reads are timed. Callable from any thread.

#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/time.h"
#include "platform/accessibility.h"
#include "platform/platform.h"
#include "system/diagnostics.h"

namespace strandle {

namespace detail {
// Steps 1 to 4 of every reader: the copied value, or nothing on an error.
std::optional<platform::AXValue> timedCopy(const std::string& attribute,
                                           const platform::AXElement& element);
}  // namespace detail

// An array whose members are all elements.
std::optional<std::vector<platform::AXElement>> axElementsAttribute(
    const std::string& attribute, const platform::AXElement& element);
std::optional<std::string> axStringAttribute(const std::string& attribute,
                                             const platform::AXElement& element);
// A Boolean, or a number equal to 0 or 1; nothing (not false) otherwise.
std::optional<bool> axBoolAttribute(const std::string& attribute,
                                    const platform::AXElement& element);
std::optional<platform::AXElement> axElementAttribute(const std::string& attribute,
                                                      const platform::AXElement& element);
// A wrapped geometry value (point, size or rectangle).
std::optional<platform::AXValue> axValueAttribute(const std::string& attribute,
                                                  const platform::AXElement& element);

// The value as `T`, one of the kinds an attribute value can hold.
template <class T>
std::optional<T> axAttribute(const std::string& attribute, const platform::AXElement& element) {
  auto value = detail::timedCopy(attribute, element);
  if (!value) return std::nullopt;
  if (const T* typed = std::get_if<T>(&value->storage())) return *typed;
  return std::nullopt;
}

}  // namespace strandle
