// Lifecycle modifiers: appear, disappear, change, task and geometry
// callbacks.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "ui/element_support.h"

namespace ui {

namespace {

// --- Lifecycle ---

class AppearElement final : public Modifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  AppearElement(View c, std::function<void()> f) : Modifier(std::move(c)), f_(std::move(f)) {}
  std::string kind() const override { return "OnAppear"; }
  void expand(Node& n, Resolver& r) const override {
    if (n.inserted && f_) r.afterLayout.push_back(f_);
    Modifier::expand(n, r);
  }

 private:
  std::function<void()> f_;
};

class DisappearElement final : public Modifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  DisappearElement(View c, std::function<void()> f) : Modifier(std::move(c)), f_(std::move(f)) {}
  std::string kind() const override { return "OnDisappear"; }
  void expand(Node& n, Resolver& r) const override {
    Resolver::slotOf(n).onDisappear = f_;
    Modifier::expand(n, r);
  }

 private:
  std::function<void()> f_;
};

class ChangeElement final : public Modifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  ChangeElement(View c, Key k, std::function<void()> f, bool initial)
      : Modifier(std::move(c)), k_(std::move(k)), f_(std::move(f)), initial_(initial) {}
  std::string kind() const override { return "OnChange"; }
  void expand(Node& n, Resolver& r) const override {
    Slot& slot = Resolver::slotOf(n);
    const bool fire = slot.changeValue ? *slot.changeValue != k_ : initial_;
    slot.changeValue = k_;
    if (fire && f_) r.afterLayout.push_back(f_);
    Modifier::expand(n, r);
  }

 private:
  Key k_;
  std::function<void()> f_;
  bool initial_;
};

class TaskElement final : public Modifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  TaskElement(View c, Key k, std::function<base::Task<void>()> f)
      : Modifier(std::move(c)), k_(std::move(k)), f_(std::move(f)) {}
  std::string kind() const override { return "Task"; }
  void expand(Node& n, Resolver& r) const override {
    Slot& slot = Resolver::slotOf(n);
    const bool start = !slot.taskKey || *slot.taskKey != k_;
    slot.taskKey = k_;
    if (start) {
      std::weak_ptr<Graph> weak = r.graph().weak_from_this();
      const std::string id = n.id;
      auto factory = f_;
      r.afterLayout.push_back([weak, id, factory] {
        auto graph = weak.lock();
        if (!graph || !base::Scheduler::isInstalled()) return;
        auto it = graph->slots.find(id);
        if (it == graph->slots.end()) return;
        it->second.task.cancel();
        it->second.task = base::runOnMain(factory());
      });
    }
    Modifier::expand(n, r);
  }

 private:
  Key k_;
  std::function<base::Task<void>()> f_;
};

class GeometryElement final : public Modifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  GeometryElement(View c, std::function<void(base::Rect)> f)
      : Modifier(std::move(c)), f_(std::move(f)) {}
  std::string kind() const override { return "OnGeometryChange"; }
  const std::function<void(base::Rect)>* geometryAction() const override { return &f_; }

 private:
  std::function<void(base::Rect)> f_;
};

}  // namespace

View View::onAppear(std::function<void()> f) const {
  return make<AppearElement>(*this, std::move(f));
}

View View::onDisappear(std::function<void()> f) const {
  return make<DisappearElement>(*this, std::move(f));
}

View View::onChange(Key v, std::function<void()> f, bool initial) const {
  return make<ChangeElement>(*this, std::move(v), std::move(f), initial);
}

View View::task(Key id, std::function<base::Task<void>()> t) const {
  return make<TaskElement>(*this, std::move(id), std::move(t));
}

View View::onGeometryChange(std::function<void(base::Rect)> f) const {
  return make<GeometryElement>(*this, std::move(f));
}

}  // namespace ui
