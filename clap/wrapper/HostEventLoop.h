#pragma once

// Drives the framework's message loop from the host's main thread.
//
// On Linux the framework's messages, timers and X11 events arrive on a few
// file descriptors (its message queue and the X11 connection). They are
// registered with the host's posix-fd support and dispatched when the host
// reports them readable; a host timer (every 20 ms) also drains everything
// pending, which covers hosts that offer only one of the two. For hosts with
// neither, a small thread asks the host for a main-thread callback at the same
// rate (if the host takes such requests) and the callback drains the loop. The
// framework's message thread is thus always the host's main thread. Elsewhere
// the framework's own loop runs and this class does nothing.

#include "clap/abi/Extensions.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <thread>
#include <vector>

#if JUCE_LINUX || JUCE_BSD
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace vlm::clap
{
class HostEventLoop
#if JUCE_LINUX || JUCE_BSD
    : private juce::LinuxEventLoopInternal::Listener
#endif
{
public:
    explicit HostEventLoop (const Host& host);
#if JUCE_LINUX || JUCE_BSD
    ~HostEventLoop() override;
#else
    ~HostEventLoop();
#endif

    // Main thread; stop() unregisters everything before it returns.
    void start();
    void stop();

    void onTimer (Id timerId);
    void onFd (int fd, std::uint32_t flags);
    void onMainThread();

private:
#if JUCE_LINUX || JUCE_BSD
    bool isMainThread() const;
    void dispatchPending();
    void syncFds();
    void fdCallbacksChanged() override;
#endif

    const Host& host;
    const HostThreadCheck* threadCheck = nullptr;
    const HostTimerSupport* timers = nullptr;
    const HostPosixFdSupport* fdSupport = nullptr;

    bool running = false;
    Id timerId = invalidId;
    std::vector<int> hostFds;
    std::atomic<bool> fdsChanged { false };

    std::thread fallbackThread;
    std::atomic<bool> fallbackRunning { false };
};
} // namespace vlm::clap
