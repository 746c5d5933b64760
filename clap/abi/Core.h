#pragma once

// Our declarations of the CLAP C ABI (version 1.2.x): only what this layer and
// its test host use. Layouts must match the ABI exactly, since hosts built
// against the official headers exchange these structs with us; the checks at
// the end of each file pin sizes and offsets for 64-bit targets, where
// x86-64 Linux (LP64) and Windows x64 (LLP64) lay these structs out alike.

#include <cstddef>
#include <cstdint>

namespace vlm::clap
{
using Id = std::uint32_t;
inline constexpr Id invalidId = 0xffffffffu;

inline constexpr std::size_t nameSize = 256;
inline constexpr std::size_t pathSize = 1024;

struct Version
{
    std::uint32_t major;
    std::uint32_t minor;
    std::uint32_t revision;
};

// The ABI revision this layer is written against.
inline constexpr Version abiVersion { 1, 2, 7 };

// Every 1.x host and plug-in speak the same ABI.
constexpr bool isCompatible (Version v) noexcept
{
    return v.major >= 1;
}

struct Host
{
    Version clapVersion;
    void* hostData;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;

    const void* (*getExtension) (const Host* host, const char* extensionId);
    void (*requestRestart) (const Host* host);
    void (*requestProcess) (const Host* host);
    void (*requestCallback) (const Host* host);
};

struct PluginDescriptor
{
    Version clapVersion;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manualUrl;
    const char* supportUrl;
    const char* version;
    const char* description;
    const char* const* features; // null-terminated array
};

struct Process;

struct Plugin
{
    const PluginDescriptor* desc;
    void* pluginData;

    bool (*init) (const Plugin* plugin);
    void (*destroy) (const Plugin* plugin);
    bool (*activate) (const Plugin* plugin, double sampleRate, std::uint32_t minFramesCount, std::uint32_t maxFramesCount);
    void (*deactivate) (const Plugin* plugin);
    bool (*startProcessing) (const Plugin* plugin);
    void (*stopProcessing) (const Plugin* plugin);
    void (*reset) (const Plugin* plugin);
    std::int32_t (*process) (const Plugin* plugin, const Process* process);
    const void* (*getExtension) (const Plugin* plugin, const char* id);
    void (*onMainThread) (const Plugin* plugin);
};

inline constexpr const char* pluginFactoryId = "clap.plugin-factory";

struct PluginFactory
{
    std::uint32_t (*getPluginCount) (const PluginFactory* factory);
    const PluginDescriptor* (*getPluginDescriptor) (const PluginFactory* factory, std::uint32_t index);
    const Plugin* (*createPlugin) (const PluginFactory* factory, const Host* host, const char* pluginId);
};

// The type of the module's exported symbol `clap_entry`.
struct PluginEntry
{
    Version clapVersion;
    bool (*init) (const char* pluginPath);
    void (*deinit)();
    const void* (*getFactory) (const char* factoryId);
};

#if defined(__x86_64__) || defined(_M_X64) || defined(__aarch64__) || defined(_M_ARM64)
static_assert (sizeof (Version) == 12);
static_assert (sizeof (Host) == 88 && offsetof (Host, hostData) == 16 && offsetof (Host, getExtension) == 56);
static_assert (sizeof (PluginDescriptor) == 88 && offsetof (PluginDescriptor, id) == 16 && offsetof (PluginDescriptor, features) == 80);
static_assert (sizeof (Plugin) == 96 && offsetof (Plugin, process) == 72 && offsetof (Plugin, onMainThread) == 88);
static_assert (sizeof (PluginFactory) == 24);
static_assert (sizeof (PluginEntry) == 40 && offsetof (PluginEntry, init) == 16);
#endif
} // namespace vlm::clap
