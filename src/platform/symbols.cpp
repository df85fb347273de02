/*
 * Answers name lookups from two layers: what is provided now, and the answers remembered from each
 * name's first lookup, misses included. A later provide or remove therefore changes the outcome
 * only for names not yet looked up. One mutex guards both layers and the counts.
 */
#include "platform/symbols.h"

namespace platform {

const std::any* SymbolTable::resolve(const std::string& name) {
  std::lock_guard<std::mutex> guard(mutex_);
  auto it = resolved_.find(name);
  if (it == resolved_.end()) {
    ++resolutions_[name];
    auto a = available_.find(name);
    std::optional<std::any> answer;
    if (a != available_.end()) answer = a->second;
    it = resolved_.emplace(name, std::move(answer)).first;
  }
  // The pointer stays valid after the lock is released, because map nodes do not move and entries
  // of resolved_ are never erased or replaced.
  return it->second ? &*it->second : nullptr;
}

std::optional<RuntimeClass> SymbolTable::lookupClass(const std::string& name) {
  std::lock_guard<std::mutex> guard(mutex_);
  auto it = resolvedClasses_.find(name);
  if (it == resolvedClasses_.end()) {
    ++resolutions_[name];
    auto c = classes_.find(name);
    std::optional<RuntimeClass> answer;
    if (c != classes_.end()) answer = c->second;
    it = resolvedClasses_.emplace(name, std::move(answer)).first;
  }
  return it->second;
}

int SymbolTable::resolutions(const std::string& name) const {
  std::lock_guard<std::mutex> guard(mutex_);
  auto it = resolutions_.find(name);
  return it == resolutions_.end() ? 0 : it->second;
}

bool SymbolTable::isResolved(const std::string& name) const {
  std::lock_guard<std::mutex> guard(mutex_);
  // A remembered miss counts as resolved too.
  return resolved_.count(name) != 0 || resolvedClasses_.count(name) != 0;
}

void SymbolTable::provideClass(RuntimeClass cls) {
  std::lock_guard<std::mutex> guard(mutex_);
  std::string name = cls.name;
  classes_[name] = std::move(cls);
}

void SymbolTable::remove(const std::string& name) {
  std::lock_guard<std::mutex> guard(mutex_);
  available_.erase(name);
  classes_.erase(name);
}

bool SymbolTable::isAvailable(const std::string& name) const {
  std::lock_guard<std::mutex> guard(mutex_);
  // Reads the current layer only: a resolved name that was then removed gives false here, though
  // lookup still finds it.
  return available_.count(name) != 0 || classes_.count(name) != 0;
}

}  // namespace platform
