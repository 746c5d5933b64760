/*
 * Runs the framework's message loop on the host's main thread under Linux and BSD; on other
 * platforms the methods are empty. Wake-ups come from a host timer, from descriptors or from a
 * requested callback, and they end in dispatchPending or in the callback for one descriptor.
 * hostFds mirrors what the host has registered, and syncFds brings it in line with the framework's
 * list whenever fdsChanged is set.
 */
#include "clap/wrapper/HostEventLoop.h"

#include "clap/wrapper/HostExtension.h"

#include <algorithm>
#include <chrono>

#if JUCE_LINUX || JUCE_BSD
namespace juce
{
// Implemented by the framework's Linux message loop.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce
#endif

namespace vlm::clap
{
namespace
{
    constexpr std::uint32_t tickMs = 20;
} // namespace

HostEventLoop::HostEventLoop (const Host& h)
    : host (h)
{
    // Only the functions named here are checked for null, so a new call to another function of
    // these tables needs its name added.
    threadCheck = hostExtension<HostThreadCheck> (host, extThreadCheck, &HostThreadCheck::isMainThread, &HostThreadCheck::isAudioThread);
    timers = hostExtension<HostTimerSupport> (host, extTimerSupport, &HostTimerSupport::registerTimer, &HostTimerSupport::unregisterTimer);
    fdSupport = hostExtension<HostPosixFdSupport> (host, extPosixFdSupport, &HostPosixFdSupport::registerFd, &HostPosixFdSupport::unregisterFd);
}

HostEventLoop::~HostEventLoop()
{
    stop();
}

#if JUCE_LINUX || JUCE_BSD

bool HostEventLoop::isMainThread() const
{
    if (threadCheck != nullptr)
        return threadCheck->isMainThread (&host);

    return juce::MessageManager::existsAndIsCurrentThread();
}

void HostEventLoop::start()
{
    if (running)
        return;

    running = true;
    juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);

    // The id is reset on failure because the other methods read invalidId as "no timer", whatever
    // the host may have written.
    if (timers != nullptr && ! timers->registerTimer (&host, tickMs, &timerId))
        timerId = invalidId;

    syncFds();

    // Needed only when neither wake-up source exists. The thread never dispatches anything itself;
    // it just asks for onMainThread.
    if (timerId == invalidId && fdSupport == nullptr && host.requestCallback != nullptr)
    {
        fallbackRunning = true;
        fallbackThread = std::thread ([this]
                                      {
                                          while (fallbackRunning)
                                          {
                                              std::this_thread::sleep_for (std::chrono::milliseconds (tickMs));

                                              if (fallbackRunning)
                                                  host.requestCallback (&host);
                                          } });
    }
}

void HostEventLoop::stop()
{
    if (! running)
        return;

    // Cleared first, so callbacks that still arrive and syncFds do nothing during the teardown.
    running = false;
    juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);

    if (fallbackThread.joinable())
    {
        // The flag must fall before the join, or the loop would not end; the wait is about one
        // tick at most.
        fallbackRunning = false;
        fallbackThread.join();
    }

    if (timerId != invalidId)
        timers->unregisterTimer (&host, std::exchange (timerId, invalidId));

    if (fdSupport != nullptr)
        for (auto fd : hostFds)
            fdSupport->unregisterFd (&host, fd);

    hostFds.clear();
}

void HostEventLoop::onTimer (Id id)
{
    if (running && id == timerId)
        dispatchPending();
}

void HostEventLoop::onFd (int fd, std::uint32_t)
{
    if (! running)
        return;

    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);

    // The callback may itself have added or removed descriptors.
    if (fdsChanged)
        syncFds();
}

void HostEventLoop::onMainThread()
{
    if (running)
        dispatchPending();
}

void HostEventLoop::dispatchPending()
{
    // Bounded, so that a component that keeps posting cannot hold the host's main thread.
    for (int pass = 0; pass < 64 && juce::dispatchNextMessageOnSystemQueue (true); ++pass)
    {
    }

    if (fdsChanged)
        syncFds();
}

void HostEventLoop::syncFds()
{
    // Cleared before the list is read, so a change that lands during the sync sets it again and is
    // picked up next time.
    fdsChanged = false;

    if (fdSupport == nullptr || ! running)
        return;

    auto wanted = juce::LinuxEventLoopInternal::getRegisteredFds();
    // Both lists must be sorted for the binary searches; hostFds inherits its order from this one.
    std::sort (wanted.begin(), wanted.end());

    for (auto fd : hostFds)
        if (! std::binary_search (wanted.begin(), wanted.end(), fd))
            fdSupport->unregisterFd (&host, fd);

    std::vector<int> registered;

    for (auto fd : wanted)
    {
        // A descriptor the host refuses is left out, so it is tried again at the next sync and
        // never unregistered by mistake.
        if (std::binary_search (hostFds.begin(), hostFds.end(), fd) || fdSupport->registerFd (&host, fd, fdRead))
            registered.push_back (fd);
    }

    hostFds = std::move (registered);
}

void HostEventLoop::fdCallbacksChanged()
{
    // Set before the thread test, so that a change from another thread is still waiting when the
    // main thread dispatches.
    fdsChanged = true;

    // The host's fd registry may only be touched on its main thread.
    if (isMainThread())
        syncFds();
    else if (host.requestCallback != nullptr)
        host.requestCallback (&host);
}

#else

void HostEventLoop::start()
{
}
void HostEventLoop::stop() {}
void HostEventLoop::onTimer (Id) {}
void HostEventLoop::onFd (int, std::uint32_t) {}
void HostEventLoop::onMainThread() {}

#endif
} // namespace vlm::clap
