/*
 * Loads a CLAP module, creates a plug-in from a factory and plays the host for it through tables
 * of C callbacks. The host table, event lists and streams each hold a raw pointer to the object
 * that owns them, which captureless lambdas cast back, so these objects must stay at one address
 * while the plug-in can call them. Requests for timers, fds and callbacks are only recorded when
 * they arrive; runMainLoop later turns them into calls on the plug-in.
 */
#include "ClapTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <poll.h>
#endif

namespace vlm::clap::testing
{
#if defined(_WIN32)
LoadedModule::LoadedModule (const char* path)
{
    auto* module = LoadLibraryA (path);
    handle = module;

    if (module == nullptr)
    {
        error = "LoadLibrary failed with error " + std::to_string (GetLastError());
        return;
    }

    entry = reinterpret_cast<const PluginEntry*> (GetProcAddress (module, "clap_entry"));

    // The library stays loaded without the symbol: handle is kept for the destructor, while
    // isOpen, which tests entry, reports false.
    if (entry == nullptr)
        error = "no clap_entry";
}

LoadedModule::~LoadedModule()
{
    if (handle != nullptr)
        FreeLibrary (static_cast<HMODULE> (handle));
}
#else
LoadedModule::LoadedModule (const char* path)
{
    // RTLD_NOW makes an unresolved symbol fail here instead of at a later call, and RTLD_LOCAL
    // keeps the module's symbols from satisfying those of other libraries.
    handle = dlopen (path, RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
    {
        error = dlerror();
        return;
    }

    entry = static_cast<const PluginEntry*> (dlsym (handle, "clap_entry"));

    if (entry == nullptr)
        error = "no clap_entry";
}

LoadedModule::~LoadedModule()
{
    // Unloading leaves entry and whatever was obtained through it dangling, so plug-ins from this
    // module must be destroyed first.
    if (handle != nullptr)
        dlclose (handle);
}
#endif

//==============================================================================
HostedPlugin::HostedPlugin (const PluginFactory& factory, const char* pluginId, EventLoop l)
    : loop (l)
{
    host.clapVersion = abiVersion;
    // Must be set before createPlugin, because from() follows this pointer in callbacks that may
    // already arrive during creation.
    host.hostData = this;
    host.name = "Test host";
    host.vendor = "Velmor Audio";
    host.url = "";
    host.version = "1.0";
    host.getExtension = getHostExtension;
    host.requestRestart = [] (const Host* h)
    { from (h).noteCall(); };
    host.requestProcess = [] (const Host* h)
    { from (h).noteCall(); };
    host.requestCallback = [] (const Host* h)
    {
        from (h).noteCall();
        ++from (h).callbackRequests;
    };

    // The flag spans createPlugin alone, so host calls made from init are not added to
    // hostCallsDuringCreate.
    creating = true;
    plugin = factory.createPlugin (&factory, &host, pluginId);
    creating = false;

    // A refused init keeps the pointer: isCreated stays true, initialised is false, and the
    // plug-in is still destroyed later.
    if (plugin != nullptr)
        isInitialised = plugin->init (plugin);
}

HostedPlugin::~HostedPlugin()
{
    destroy();
}

void HostedPlugin::destroy()
{
    // Clearing the member first makes a second call harmless, such as the destructor after an
    // explicit destroy(). Afterwards get() and extension() must not be used, since both
    // dereference the pointer.
    if (auto* p = std::exchange (plugin, nullptr))
        p->destroy (p);
}

const void* HostedPlugin::getHostExtension (const Host* h, const char* id)
{
    auto& self = from (h);
    self.noteCall();

    // These tables are static and shared by all instances, so their callbacks find the instance
    // through the host pointer they receive.
    static const HostParams params {
        [] (const Host* hh, std::uint32_t flags)
        {
            // Only the lowest bit counts as a value rescan: flags 5 raises the counter, flags 4
            // does not.
            if ((flags & 1u) != 0)
                ++from (hh).valueRescans;
        },
        [] (const Host*, Id, std::uint32_t) {},
        [] (const Host* hh)
        { ++from (hh).flushRequests; },
    };

    // The answers are fixed whatever thread asks: yes to being the main thread, no to being the
    // audio thread.
    static const HostThreadCheck threadCheck {
        [] (const Host*)
        { return true; },
        [] (const Host*)
        { return false; },
    };

    static const HostLog log {
        [] (const Host* hh, std::int32_t, const char* message)
        { from (hh).logMessages.emplace_back (message); },
    };

    static const HostTimerSupport timerSupport {
        [] (const Host* hh, std::uint32_t periodMs, Id* timerId)
        {
            // Ids count up from 1 and are not reused after a timer is unregistered. Unregistering
            // an unknown id returns false.
            auto& s = from (hh);
            *timerId = s.nextTimerId++;
            s.timers[*timerId] = periodMs;
            return true;
        },
        [] (const Host* hh, Id timerId)
        { return from (hh).timers.erase (timerId) == 1; },
    };

    // The event mask is ignored. Registering an fd twice returns false, as does modifying or
    // unregistering one that is not in the set.
    static const HostPosixFdSupport fdSupport {
        [] (const Host* hh, int fd, std::uint32_t)
        { return from (hh).fds.insert (fd).second; },
        [] (const Host* hh, int fd, std::uint32_t)
        { return from (hh).fds.count (fd) == 1; },
        [] (const Host* hh, int fd)
        { return from (hh).fds.erase (fd) == 1; },
    };

    if (std::strcmp (id, extParams) == 0)
        return &params;
    if (std::strcmp (id, extLog) == 0)
        return &log;
    if (std::strcmp (id, extThreadCheck) == 0)
        return &threadCheck;

    // With EventLoop::none both ids fall through to null, which is how a plug-in learns that the
    // host lacks an extension.
    if (self.loop == EventLoop::timersAndFds)
    {
        if (std::strcmp (id, extTimerSupport) == 0)
            return &timerSupport;
        if (std::strcmp (id, extPosixFdSupport) == 0)
            return &fdSupport;
    }

    return nullptr;
}

void HostedPlugin::runMainLoop (bool runTimers, bool runFds, bool runCallbacks)
{
    if (plugin == nullptr)
        return;

    // Each registered timer fires once per call, whatever its period. The loop walks a copy
    // because onTimer may register or unregister timers, and erasing the current entry would
    // invalidate the iterator.
    if (runTimers)
        if (auto* ext = extension<PluginTimerSupport> (extTimerSupport))
            for (const auto& timer : std::map<Id, std::uint32_t> (timers))
                ext->onTimer (plugin, timer.first);

#if ! defined(_WIN32) // no plug-in registers posix fds on Windows
    if (runFds)
    {
        if (auto* ext = extension<PluginPosixFdSupport> (extPosixFdSupport))
        {
            std::vector<pollfd> pfds;

            for (auto fd : fds)
                pfds.push_back ({ fd, POLLIN, 0 });

            // A timeout of 0 only samples readiness and never blocks. The set is checked again
            // before each call because an earlier onFd may have unregistered the fd: if 4 and 7
            // are ready and the call for 4 removes 7, 7 is skipped.
            if (! pfds.empty() && poll (pfds.data(), pfds.size(), 0) > 0)
                for (const auto& p : pfds)
                    if (p.revents != 0 && fds.count (p.fd) == 1)
                        ext->onFd (plugin, p.fd, fdRead);
        }
    }
#else
    static_cast<void> (runFds);
#endif

    // Taking the count and zeroing it in one step merges requests: three become one onMainThread
    // call. A request made during that call waits for the next run, and with runCallbacks false
    // the count is left alone.
    if (runCallbacks && callbackRequests.exchange (0) > 0)
        plugin->onMainThread (plugin);
}

//==============================================================================
std::vector<ParamSummary> listParams (const HostedPlugin& p)
{
    std::vector<ParamSummary> result;
    const auto* params = p.extension<PluginParams> (extParams);

    // A plug-in without the parameter extension gives an empty list, since the null test comes
    // before count is called.
    for (std::uint32_t i = 0; params != nullptr && i < params->count (&p.get()); ++i)
    {
        ParamSummary s {};
        // EXPECT_TRUE records a failure without stopping, so a refused entry is still added and
        // positions keep matching the plug-in's indices.
        EXPECT_TRUE (params->getInfo (&p.get(), i, &s.info));
        s.name = s.info.name;
        result.push_back (s);
    }

    return result;
}

std::optional<ParamSummary> findParam (const HostedPlugin& p, const std::string& name)
{
    // With duplicate names the first in the host's order wins.
    for (auto& s : listParams (p))
        if (s.name == name)
            return s;

    return std::nullopt;
}

//==============================================================================
InputEventList::InputEventList()
{
    list.ctx = this;
    list.size = [] (const InputEvents* l)
    { return (std::uint32_t) static_cast<const InputEventList*> (l->ctx)->events.size(); };
    list.get = [] (const InputEvents* l, std::uint32_t index) -> const EventHeader*
    {
        // The returned pointer leads into the vector, so it holds only until the next
        // addParamValue or clear. An index past the end gives null.
        auto& stored = static_cast<const InputEventList*> (l->ctx)->events;
        return index < stored.size() ? &stored[index].header : nullptr;
    };
}

void InputEventList::addParamValue (Id paramId, double value, std::uint32_t time)
{
    ParamValueEvent event {};
    // The size covers the whole event, not just the header. Events stay in the order added, so
    // callers must add them by ascending time, as CLAP expects.
    event.header = { sizeof (ParamValueEvent), time, coreEventSpace, eventParamValue, 0 };
    event.paramId = paramId;
    // In CLAP, -1 is a wildcard, so the value addresses the parameter as a whole and no single
    // note.
    event.noteId = -1;
    event.portIndex = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
    events.push_back (event);
}

OutputEventRecorder::OutputEventRecorder()
{
    list.ctx = this;
    list.tryPush = [] (const OutputEvents* l, const EventHeader* header)
    {
        auto& self = *static_cast<OutputEventRecorder*> (l->ctx);
        // Event types without a parameter keep invalidId and 0.0; gestures fill in the id but keep
        // the value 0.0.
        Recorded r { header->type, header->time, header->size, invalidId, 0.0 };

        if (header->type == eventParamValue)
        {
            const auto& e = *reinterpret_cast<const ParamValueEvent*> (header);
            r.paramId = e.paramId;
            r.value = e.value;
        }
        else if (header->type == eventParamGestureBegin || header->type == eventParamGestureEnd)
        {
            r.paramId = reinterpret_cast<const ParamGestureEvent*> (header)->paramId;
        }

        self.events.push_back (r);
        return true;
    };
}

//==============================================================================
MemoryOutput::MemoryOutput (std::size_t chunk)
    : maxChunk (chunk)
{
    stream.ctx = this;
    stream.write = [] (const OutputStream* s, const void* data, std::uint64_t size) -> std::int64_t
    {
        auto& self = *static_cast<MemoryOutput*> (s->ctx);

        // The failure is one-shot: this write stores nothing and returns -1, and the next one
        // works again.
        if (std::exchange (self.failNextWrite, false))
            return -1;

        // With a limit of 7, saving 20 bytes takes writes of 7, 7 and 6, so the plug-in has to
        // loop on the returned count.
        const auto n = std::min<std::uint64_t> (size, self.maxChunk);
        const auto* source = static_cast<const std::uint8_t*> (data);
        self.bytes.insert (self.bytes.end(), source, source + n);
        return (std::int64_t) n;
    };
}

MemoryInput::MemoryInput (std::vector<std::uint8_t> data, std::size_t chunk, bool error)
    : bytes (std::move (data)), maxChunk (chunk), errorAtEnd (error)
{
    stream.ctx = this;
    stream.read = [] (const InputStream* s, void* buffer, std::uint64_t size) -> std::int64_t
    {
        auto& self = *static_cast<MemoryInput*> (s->ctx);
        // With 12 bytes and a limit of 5, reads return 5, 5 and 2, then 0, or -1 with errorAtEnd.
        // position never passes the size, so the subtraction cannot wrap.
        const auto n = std::min<std::uint64_t> ({ size, (std::uint64_t) self.maxChunk, (std::uint64_t) (self.bytes.size() - self.position) });

        if (n == 0)
            return self.errorAtEnd ? -1 : 0;

        std::memcpy (buffer, self.bytes.data() + self.position, n);
        self.position += n;
        return (std::int64_t) n;
    };
}
} // namespace vlm::clap::testing
