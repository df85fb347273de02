#include "base/fiber.h"

#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>
#include <cassert>
#include <cstddef>
#include <exception>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define STRANDLE_FIBER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STRANDLE_FIBER_ASAN 1
#endif
#endif

#if defined(STRANDLE_FIBER_ASAN)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace base {

namespace {

namespace bctx = boost::context;

// As large as the main thread's: the work is the program's own (drawing,
// layout, parsing), which runs on the main thread's stack on a Mac. Only the
// pages a fiber touches are ever backed; a guard page below catches an
// overflow.
constexpr std::size_t kStackSize = 8 * 1024 * 1024;

// Tells AddressSanitizer that this stack is about to hand over to another.
// `save` null: this stack is left for good.
void startSwitch([[maybe_unused]] void** save, [[maybe_unused]] const void* bottom,
                 [[maybe_unused]] std::size_t size) {
#if defined(STRANDLE_FIBER_ASAN)
  __sanitizer_start_switch_fiber(save, bottom, size);
#endif
}

// Tells it that the switch arrived here; learns the stack that was left.
void finishSwitch([[maybe_unused]] void* saved, [[maybe_unused]] const void** oldBottom,
                  [[maybe_unused]] std::size_t* oldSize) {
#if defined(STRANDLE_FIBER_ASAN)
  __sanitizer_finish_switch_fiber(saved, oldBottom, oldSize);
#endif
}

}  // namespace

struct Fiber::Impl {
  bctx::fiber inside;   // the fiber, held by the loop while the fiber is off
  bctx::fiber outside;  // the loop that entered, held by the fiber while it runs
  std::function<void()> work;
  std::exception_ptr error;
  bool busy = false;  // work given that has not returned yet
  bool stopping = false;
  const void* stackBottom = nullptr;
  std::size_t stackSize = 0;
  const void* outsideBottom = nullptr;
  std::size_t outsideSize = 0;

  // Allocates the fiber's stack and notes where it lies, for the switches.
  struct Stack {
    Impl* owner;
    bctx::stack_context allocate() {
      bctx::stack_context stack = bctx::protected_fixedsize_stack(kStackSize).allocate();
      owner->stackBottom = static_cast<const char*>(stack.sp) - stack.size;
      owner->stackSize = stack.size;
      return stack;
    }
    void deallocate(bctx::stack_context& stack) noexcept {
#if defined(STRANDLE_FIBER_ASAN)
      // The frames that never returned leave their marks in the shadow of
      // memory that the next mapping may reuse.
      __asan_unpoison_memory_region(static_cast<char*>(stack.sp) - stack.size, stack.size);
#endif
      bctx::protected_fixedsize_stack(kStackSize).deallocate(stack);
    }
  };

  // From the loop into the fiber; returns when the fiber hands control back.
  void enter() {
    void* saved = nullptr;
    startSwitch(&saved, stackBottom, stackSize);
    inside = std::move(inside).resume();
    finishSwitch(saved, nullptr, nullptr);
  }

  // From the fiber back to the loop; returns when the loop enters again.
  void leave() {
    void* saved = nullptr;
    startSwitch(&saved, outsideBottom, outsideSize);
    outside = std::move(outside).resume();
    finishSwitch(saved, &outsideBottom, &outsideSize);
  }

  bctx::fiber main(bctx::fiber&& caller) {
    finishSwitch(nullptr, &outsideBottom, &outsideSize);
    outside = std::move(caller);
    for (;;) {
      leave();
      if (stopping) break;
      try {
        work();
        work = nullptr;
      } catch (...) {
        error = std::current_exception();
        work = nullptr;
      }
      busy = false;
    }
    startSwitch(nullptr, outsideBottom, outsideSize);
    return std::move(outside);
  }

  bool enterAndReport() {
    enter();
    if (error) std::rethrow_exception(std::exchange(error, nullptr));
    return !busy;
  }
};

Fiber::Fiber() : impl_(std::make_unique<Impl>()) {
  Impl* impl = impl_.get();
  impl->inside = bctx::fiber(std::allocator_arg, Impl::Stack{impl}, [impl](bctx::fiber&& caller) {
    return impl->main(std::move(caller));
  });
  // Started at once, so that it waits for work at the top of its loop.
  impl->enter();
}

Fiber::~Fiber() {
  assert(!impl_->busy);
  impl_->stopping = true;
  impl_->enter();  // its loop ends, and its stack goes
}

bool Fiber::run(std::function<void()> work) {
  impl_->work = std::move(work);
  impl_->busy = true;
  return impl_->enterAndReport();
}

bool Fiber::resume() {
  return impl_->enterAndReport();
}

void Fiber::suspend() {
  impl_->leave();
}

}  // namespace base
