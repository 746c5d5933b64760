#pragma once

// A small CLAP host for tests: one HostedPlugin per plug-in instance, with
// the host extensions the layer uses (params, thread check, timers, posix fds,
// log), event lists and memory streams with short reads and writes.

#include "clap/abi/Extensions.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vlm::clap::testing
{
// The .clap module, opened with dlopen (LoadLibrary on Windows).
class LoadedModule
{
public:
    explicit LoadedModule (const char* path);
    ~LoadedModule();

    bool isOpen() const noexcept { return entry != nullptr; }
    const PluginEntry& getEntry() const noexcept { return *entry; }
    std::string getError() const { return error; }

private:
    void* handle = nullptr;
    const PluginEntry* entry = nullptr;
    std::string error;
};

class HostedPlugin
{
public:
    enum class EventLoop
    {
        timersAndFds, // the host offers timer and posix-fd support
        none, // only the core host callbacks
    };

    HostedPlugin (const PluginFactory& factory, const char* pluginId, EventLoop loop = EventLoop::timersAndFds);
    ~HostedPlugin();

    bool isCreated() const noexcept { return plugin != nullptr; }
    bool initialised() const noexcept { return isInitialised; }
    const Plugin& get() const noexcept { return *plugin; }
    void destroy();

    template <typename Extension>
    const Extension* extension (const char* id) const
    {
        return static_cast<const Extension*> (plugin->getExtension (plugin, id));
    }

    // Runs what a host's main loop would: due timers, readable fds, requested callbacks.
    void runMainLoop (bool timers, bool fds, bool callbacks);

    std::atomic<int> flushRequests { 0 };
    std::atomic<int> callbackRequests { 0 };
    std::atomic<int> valueRescans { 0 };
    std::vector<std::string> logMessages;
    std::map<Id, std::uint32_t> timers;
    std::set<int> fds;
    // The plug-in may ask for a restart, processing or a callback from any
    // thread, so what those calls note is atomic.
    std::atomic<int> hostCallsDuringCreate { 0 };

private:
    static HostedPlugin& from (const Host* h) { return *static_cast<HostedPlugin*> (h->hostData); }
    static const void* getHostExtension (const Host* h, const char* id);
    void noteCall()
    {
        if (creating)
            ++hostCallsDuringCreate;
    }

    Host host {};
    EventLoop loop;
    const Plugin* plugin = nullptr;
    std::atomic<bool> creating { false };
    bool isInitialised = false;
    Id nextTimerId = 1;
};

// A parameter as the plug-in describes it to the host.
struct ParamSummary
{
    ParamInfo info;
    std::string name;
};

// Every parameter in the host's order; a description the plug-in refuses fails
// the running test.
std::vector<ParamSummary> listParams (const HostedPlugin& p);

// The parameter with this name, if there is one.
std::optional<ParamSummary> findParam (const HostedPlugin& p, const std::string& name);

// An input event list over events kept here.
class InputEventList
{
public:
    InputEventList();

    void addParamValue (Id paramId, double value, std::uint32_t time = 0);
    void clear() { events.clear(); }
    const InputEvents* get() const noexcept { return &list; }

private:
    std::vector<ParamValueEvent> events;
    InputEvents list {};
};

// An output event list that keeps copies of what the plug-in pushes.
class OutputEventRecorder
{
public:
    struct Recorded
    {
        std::uint16_t type;
        std::uint32_t time;
        std::uint32_t size;
        Id paramId;
        double value;
    };

    OutputEventRecorder();

    const OutputEvents* get() const noexcept { return &list; }
    std::vector<Recorded> events;

private:
    OutputEvents list {};
};

// A stream over bytes kept here, moving at most maxChunk bytes per call.
class MemoryOutput
{
public:
    explicit MemoryOutput (std::size_t maxChunk = 7);
    const OutputStream* get() const noexcept { return &stream; }
    std::vector<std::uint8_t> bytes;
    bool failNextWrite = false;

private:
    std::size_t maxChunk;
    OutputStream stream {};
};

class MemoryInput
{
public:
    explicit MemoryInput (std::vector<std::uint8_t> data, std::size_t maxChunk = 5, bool errorAtEnd = false);
    const InputStream* get() const noexcept { return &stream; }

private:
    std::vector<std::uint8_t> bytes;
    std::size_t position = 0;
    std::size_t maxChunk;
    bool errorAtEnd;
    InputStream stream {};
};
} // namespace vlm::clap::testing
