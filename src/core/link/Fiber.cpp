#include "core/link/Fiber.h"

#include <cstring>
#include <cxxabi.h>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <ucontext.h>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEL_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUORVEL_ASAN 1
#endif
#ifdef QUORVEL_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace {
// The part of the C++ runtime's per-thread state that belongs to the code running: the chain of
// exceptions being handled and the count of those thrown and not yet caught.
constexpr std::size_t kExceptionStateSize = sizeof(void*) + sizeof(unsigned int);
using ExceptionState = unsigned char[kExceptionStateSize];

void swapExceptionState(ExceptionState& saved) {
    auto* live = reinterpret_cast<unsigned char*>(abi::__cxa_get_globals());
    ExceptionState tmp;
    std::memcpy(tmp, live, kExceptionStateSize);
    std::memcpy(live, saved, kExceptionStateSize);
    std::memcpy(saved, tmp, kExceptionStateSize);
}

// Stacks are kept for the next fibers: a burst of a thousand jobs maps them once. Only the pages
// a job touches are ever resident.
class StackCache {
public:
    static constexpr std::size_t kKept = 256;
    void* take() {
        {
            std::lock_guard lock(m_mutex);
            if (!m_free.empty()) {
                void* s = m_free.back();
                m_free.pop_back();
                return s;
            }
        }
        void* s = mmap(nullptr, Fiber::kStackSize + kGuard, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
        if (s == MAP_FAILED) throw std::bad_alloc();
        mprotect(s, kGuard, PROT_NONE); // an overflow faults instead of writing over the next one
        return static_cast<char*>(s) + kGuard;
    }
    void give(void* stack) {
        std::lock_guard lock(m_mutex);
        if (m_free.size() < kKept)
            m_free.push_back(stack);
        else
            munmap(static_cast<char*>(stack) - kGuard, Fiber::kStackSize + kGuard);
    }

private:
    static constexpr std::size_t kGuard = 4096;
    std::mutex m_mutex;
    std::vector<void*> m_free;
};

StackCache& stacks() {
    static StackCache cache;
    return cache;
}

thread_local Fiber* t_current = nullptr;
} // namespace

struct Fiber::Context {
    ucontext_t fiber{};
    ucontext_t caller{};
    ExceptionState exceptions{};
    // The sanitizer's bookkeeping: the caller's stack, and each side's fake stack while away.
    const void* callerBottom = nullptr;
    std::size_t callerSize = 0;
    void* fiberFake = nullptr;
    void* callerFake = nullptr;
};

Fiber::Fiber(std::function<void()> body)
    : m_body(std::move(body)), m_context(new Context), m_stack(stacks().take()) {
    getcontext(&m_context->fiber);
    m_context->fiber.uc_stack.ss_sp = m_stack;
    m_context->fiber.uc_stack.ss_size = kStackSize;
    m_context->fiber.uc_link = nullptr;
    makecontext(&m_context->fiber, &Fiber::entry, 0);
}

Fiber::~Fiber() {
    stacks().give(m_stack);
    delete m_context;
}

Fiber* Fiber::Current() {
    return t_current;
}

void Fiber::Resume() {
    if (m_ended) return;
    t_current = this;
    swapExceptionState(m_context->exceptions);
#ifdef QUORVEL_ASAN
    __sanitizer_start_switch_fiber(&m_context->callerFake, m_stack, kStackSize);
#endif
    swapcontext(&m_context->caller, &m_context->fiber);
#ifdef QUORVEL_ASAN
    __sanitizer_finish_switch_fiber(m_context->callerFake, nullptr, nullptr);
#endif
    swapExceptionState(m_context->exceptions);
    t_current = nullptr;
}

void Fiber::Yield() {
    if (t_current) t_current->switchOut(false);
}

void Fiber::switchOut(bool ending) {
#ifdef QUORVEL_ASAN
    // An ending fiber's fake stack goes with it (a null save slot says so).
    __sanitizer_start_switch_fiber(ending ? nullptr : &m_context->fiberFake, m_context->callerBottom,
                                   m_context->callerSize);
#else
    (void)ending;
#endif
    swapcontext(&m_context->fiber, &m_context->caller);
#ifdef QUORVEL_ASAN
    __sanitizer_finish_switch_fiber(m_context->fiberFake, &m_context->callerBottom, &m_context->callerSize);
#endif
}

void Fiber::entry() {
    Fiber* self = t_current;
#ifdef QUORVEL_ASAN
    __sanitizer_finish_switch_fiber(nullptr, &self->m_context->callerBottom, &self->m_context->callerSize);
#endif
    self->m_body();
    self->m_body = nullptr; // what the body held goes now, on its own stack
    self->m_ended = true;
    self->switchOut(true);
    // Never resumed again.
}
