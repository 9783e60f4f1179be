#pragma once
#include <cstddef>
#include <functional>

// A function run on a stack of its own that can give way to the thread running it and be resumed
// later where it stopped. The socket links run each board's job as one, so a job stays plain
// straight-line code while the thread serves other boards whenever it waits.
//
// A fiber is resumed only from the thread's own stack (never from another fiber) and always on
// the thread that first resumed it. The exception being handled, if any, and the sanitizers'
// view of the stack go with the fiber, so a job may wait inside a catch block.
class Fiber {
public:
    static constexpr std::size_t kStackSize = 256 * 1024;

    explicit Fiber(std::function<void()> body);
    ~Fiber(); // only once it has ended, or before it ever ran
    Fiber(const Fiber&) = delete;
    Fiber& operator=(const Fiber&) = delete;

    // Runs the fiber until it gives way or its body returns. The body must not throw.
    void Resume();
    bool Ended() const { return m_ended; }

    // From inside a fiber: back to the code that resumed it.
    static void Yield();
    // The fiber running on this thread, or nullptr on the thread's own stack.
    static Fiber* Current();

private:
    struct Context;
    static void entry();
    void switchOut(bool ending);

    std::function<void()> m_body;
    Context* m_context;
    void* m_stack;
    bool m_ended = false;
};
