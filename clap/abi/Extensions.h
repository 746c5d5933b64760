/*
 * Function tables and data structs for the optional parts of the ABI, each group headed by the
 * string id under which its table is looked up. Plugin tables are implemented by the plug-in and
 * called by the host, Host tables the other way round, and each call passes the Plugin or Host it
 * concerns as its first argument. The two sides match fields by position alone, so members must
 * keep their order and type. Several groups work in pairs: a timer or file descriptor registered
 * through the host's table comes back through the plug-in's callback.
 */
#pragma once

// The plug-in and host extensions of the CLAP ABI that this layer uses.

#include "clap/abi/Events.h"

namespace vlm::clap
{
//==============================================================================
inline constexpr const char* extParams = "clap.params";

// The bit positions are fixed by the ABI and leave gaps, so a new flag needs its official bit and
// not the next free one.
enum ParamFlags : std::uint32_t
{
    paramIsStepped = 1u << 0,
    paramIsPeriodic = 1u << 1,
    paramIsHidden = 1u << 2,
    paramIsReadonly = 1u << 3,
    paramIsBypass = 1u << 4,
    paramIsAutomatable = 1u << 5,
    paramIsModulatable = 1u << 10,
    paramRequiresProcess = 1u << 15,
    paramIsEnum = 1u << 16,
};

// Both strings are stored inside the struct, so the caller provides all the memory and no text
// pointer has to outlive the call. They set the offsets: name at 16, module at 16 + 256 = 272,
// minValue at 272 + 1024 = 1296.
struct ParamInfo
{
    Id id;
    std::uint32_t flags;
    // Handed back in parameter events so the plug-in can find the parameter without a search;
    // ParameterMap stores the parameter's address here.
    void* cookie;
    char name[nameSize];
    char module[pathSize];
    double minValue;
    double maxValue;
    double defaultValue;
};

// getInfo takes a position below count, while the calls after it take the stable id, so the two
// numbers must not be mixed up. Values are plain ones, in the range that ParamInfo reports.
struct PluginParams
{
    std::uint32_t (*count) (const Plugin* plugin);
    bool (*getInfo) (const Plugin* plugin, std::uint32_t paramIndex, ParamInfo* info);
    bool (*getValue) (const Plugin* plugin, Id paramId, double* value);
    // The caller owns the buffer; capacity counts the terminating null as well.
    bool (*valueToText) (const Plugin* plugin, Id paramId, double value, char* buffer, std::uint32_t capacity);
    bool (*textToValue) (const Plugin* plugin, Id paramId, const char* text, double* value);
    // Carries parameter events in both directions without an audio block.
    void (*flush) (const Plugin* plugin, const InputEvents* in, const OutputEvents* out);
};

// A mask: several kinds of change can be reported in one rescan call.
enum ParamRescanFlags : std::uint32_t
{
    paramRescanValues = 1u << 0,
    paramRescanText = 1u << 1,
    paramRescanInfo = 1u << 2,
    paramRescanAll = 1u << 3,
};

struct HostParams
{
    void (*rescan) (const Host* host, std::uint32_t flags);
    void (*clear) (const Host* host, Id paramId, std::uint32_t flags);
    void (*requestFlush) (const Host* host);
};

//==============================================================================
inline constexpr const char* extState = "clap.state";

// Both return the bytes moved, 0 at the end of the stream, -1 on error.
struct InputStream
{
    void* ctx;
    // One call may move fewer bytes than asked for, so a reader has to loop, advancing by the
    // returned count, until it has everything or gets 0 or -1.
    std::int64_t (*read) (const InputStream* stream, void* buffer, std::uint64_t size);
};

struct OutputStream
{
    void* ctx;
    // A short write is possible too: the caller continues from the first byte that was not taken.
    std::int64_t (*write) (const OutputStream* stream, const void* buffer, std::uint64_t size);
};

struct PluginState
{
    bool (*save) (const Plugin* plugin, const OutputStream* stream);
    bool (*load) (const Plugin* plugin, const InputStream* stream);
};

//==============================================================================
inline constexpr const char* extLatency = "clap.latency";

struct PluginLatency
{
    std::uint32_t (*get) (const Plugin* plugin);
};

inline constexpr const char* extTail = "clap.tail";

struct PluginTail
{
    std::uint32_t (*get) (const Plugin* plugin);
};

//==============================================================================
inline constexpr const char* extAudioPorts = "clap.audio-ports";
inline constexpr const char* portMono = "mono";
inline constexpr const char* portStereo = "stereo";

enum AudioPortFlags : std::uint32_t
{
    audioPortIsMain = 1u << 0,
    audioPortSupports64Bits = 1u << 1,
};

// The name takes bytes 4 to 259, so flags sits at 260 and channelCount at 264; four bytes of
// padding then align portType to 272.
struct AudioPortInfo
{
    Id id;
    char name[nameSize];
    std::uint32_t flags;
    std::uint32_t channelCount;
    // A pointer and not a copy, so the text has to outlive the call, as the string constants above
    // do.
    const char* portType;
    // The id of the port on the other side that may share this port's buffer, or invalidId for
    // none.
    Id inPlacePair;
};

struct PluginAudioPorts
{
    std::uint32_t (*count) (const Plugin* plugin, bool isInput);
    bool (*get) (const Plugin* plugin, std::uint32_t index, bool isInput, AudioPortInfo* info);
};

//==============================================================================
inline constexpr const char* extGui = "clap.gui";
inline constexpr const char* windowApiX11 = "x11";
inline constexpr const char* windowApiWin32 = "win32";

// The api string says which union member is valid, so it must be compared before any of them is
// read, as EditorHost::setParent does.
struct Window
{
    const char* api;
    union
    {
        void* cocoa;
        // Eight bytes on 64-bit Linux but four on Windows; the pointers beside it keep the union
        // at eight bytes on both.
        unsigned long x11;
        void* win32;
        void* ptr;
    };
};

// The three bools fill bytes 0 to 2 and one byte of padding follows, which puts aspectRatioWidth
// at 4.
struct GuiResizeHints
{
    bool canResizeHorizontally;
    bool canResizeVertically;
    bool preserveAspectRatio;
    std::uint32_t aspectRatioWidth;
    std::uint32_t aspectRatioHeight;
};

// Fifteen pointers, 120 bytes in all. Exchanging two entries of the same signature, such as show
// and hide, would still compile and pass the size checks, so order needs care here.
struct PluginGui
{
    bool (*isApiSupported) (const Plugin* plugin, const char* api, bool isFloating);
    bool (*getPreferredApi) (const Plugin* plugin, const char** api, bool* isFloating);
    bool (*create) (const Plugin* plugin, const char* api, bool isFloating);
    void (*destroy) (const Plugin* plugin);
    bool (*setScale) (const Plugin* plugin, double scale);
    bool (*getSize) (const Plugin* plugin, std::uint32_t* width, std::uint32_t* height);
    bool (*canResize) (const Plugin* plugin);
    bool (*getResizeHints) (const Plugin* plugin, GuiResizeHints* hints);
    bool (*adjustSize) (const Plugin* plugin, std::uint32_t* width, std::uint32_t* height);
    bool (*setSize) (const Plugin* plugin, std::uint32_t width, std::uint32_t height);
    bool (*setParent) (const Plugin* plugin, const Window* window);
    bool (*setTransient) (const Plugin* plugin, const Window* window);
    void (*suggestTitle) (const Plugin* plugin, const char* title);
    bool (*show) (const Plugin* plugin);
    bool (*hide) (const Plugin* plugin);
};

//==============================================================================
inline constexpr const char* extThreadCheck = "clap.thread-check";

// Lets code that may run on several threads ask which one it is on before it touches
// main-thread-only host functions.
struct HostThreadCheck
{
    bool (*isMainThread) (const Host* host);
    bool (*isAudioThread) (const Host* host);
};

inline constexpr const char* extTimerSupport = "clap.timer-support";

struct PluginTimerSupport
{
    void (*onTimer) (const Plugin* plugin, Id timerId);
};

// registerTimer writes the new id through timerId; the host passes that id to onTimer, and
// unregisterTimer needs it to end the timer.
struct HostTimerSupport
{
    bool (*registerTimer) (const Host* host, std::uint32_t periodMs, Id* timerId);
    bool (*unregisterTimer) (const Host* host, Id timerId);
};

inline constexpr const char* extPosixFdSupport = "clap.posix-fd-support";

// Used both ways: as the events to watch for when registering and as the events that occurred in
// onFd.
enum PosixFdFlags : std::uint32_t
{
    fdRead = 1u << 0,
    fdWrite = 1u << 1,
    fdError = 1u << 2,
};

struct PluginPosixFdSupport
{
    void (*onFd) (const Plugin* plugin, int fd, std::uint32_t flags);
};

// The descriptor itself is the key, so there is no separate id to keep. HostEventLoop watches for
// reading only and does not call modifyFd.
struct HostPosixFdSupport
{
    bool (*registerFd) (const Host* host, int fd, std::uint32_t flags);
    bool (*modifyFd) (const Host* host, int fd, std::uint32_t flags);
    bool (*unregisterFd) (const Host* host, int fd);
};

inline constexpr const char* extLog = "clap.log";

enum LogSeverity : std::int32_t
{
    logDebug = 0,
    logInfo = 1,
    logWarning = 2,
    logError = 3,
    logFatal = 4,
    logHostMisbehaving = 5,
    logPluginMisbehaving = 6,
};

struct HostLog
{
    void (*log) (const Host* host, std::int32_t severity, const char* message);
};

#if defined(__x86_64__) || defined(_M_X64) || defined(__aarch64__) || defined(_M_ARM64)
// If one of these fails, a field was added, moved or changed in width; the struct has to be
// corrected, not the number.
static_assert (sizeof (ParamInfo) == 1320 && offsetof (ParamInfo, cookie) == 8 && offsetof (ParamInfo, name) == 16 && offsetof (ParamInfo, module) == 272 && offsetof (ParamInfo, minValue) == 1296 && offsetof (ParamInfo, defaultValue) == 1312);
static_assert (sizeof (PluginParams) == 48 && sizeof (HostParams) == 24);
static_assert (sizeof (InputStream) == 16 && sizeof (OutputStream) == 16 && sizeof (PluginState) == 16);
static_assert (sizeof (AudioPortInfo) == 288 && offsetof (AudioPortInfo, flags) == 260 && offsetof (AudioPortInfo, portType) == 272 && offsetof (AudioPortInfo, inPlacePair) == 280);
static_assert (sizeof (Window) == 16 && offsetof (Window, x11) == 8);
static_assert (sizeof (GuiResizeHints) == 12 && offsetof (GuiResizeHints, aspectRatioWidth) == 4);
static_assert (sizeof (PluginGui) == 120 && offsetof (PluginGui, setParent) == 80 && offsetof (PluginGui, hide) == 112);
static_assert (sizeof (HostThreadCheck) == 16 && sizeof (HostTimerSupport) == 16 && sizeof (HostPosixFdSupport) == 24);
#endif
} // namespace vlm::clap
