/*
 * Data layouts for what host and plug-in exchange in a process call. A Process points at the audio
 * buffers and at two event lists, one to read from and one to push into; each list is a context
 * pointer plus functions, so its owner is free to store the events as it likes. Every event begins
 * with an EventHeader, whose space and type tell the reader which larger struct the header pointer
 * leads to.
 */
#pragma once

// Events, audio buffers and the process call of the CLAP ABI.

#include "clap/abi/Core.h"

namespace vlm::clap
{
inline constexpr std::uint16_t coreEventSpace = 0;

// The values are part of the ABI and must not be renumbered; the 16-bit base matches the header's
// type field.
enum EventType : std::uint16_t
{
    eventParamValue = 5,
    eventParamMod = 6,
    eventParamGestureBegin = 7,
    eventParamGestureEnd = 8,
    eventTransport = 9,
};

enum EventFlags : std::uint32_t
{
    eventIsLive = 1u << 0,
    eventDontRecord = 1u << 1,
};

struct EventHeader
{
    std::uint32_t size; // of the whole event struct
    std::uint32_t time; // sample offset within the block
    std::uint16_t spaceId;
    std::uint16_t type;
    std::uint32_t flags;
};

// The header has to stay the first member, because events travel as a pointer to it and are cast
// back by type. Padding after paramId puts cookie at 24, and padding after key puts value at 48.
struct ParamValueEvent
{
    EventHeader header;
    Id paramId;
    void* cookie;
    std::int32_t noteId; // -1 for all
    std::int16_t portIndex;
    std::int16_t channel;
    std::int16_t key;
    double value; // plain value
};

struct ParamGestureEvent
{
    EventHeader header;
    Id paramId;
};

struct InputEvents
{
    void* ctx;
    // Bounds the index passed to get.
    std::uint32_t (*size) (const InputEvents* list);
    const EventHeader* (*get) (const InputEvents* list, std::uint32_t index);
};

struct OutputEvents
{
    void* ctx;
    bool (*tryPush) (const OutputEvents* list, const EventHeader* event);
};

struct TransportEvent; // read by nobody here; the pointer may be null

struct AudioBuffer
{
    float** data32;
    double** data64;
    std::uint32_t channelCount;
    std::uint32_t latency;
    std::uint64_t constantMask;
};

enum ProcessStatus : std::int32_t
{
    processError = 0,
    processContinue = 1,
    processContinueIfNotQuiet = 2,
    processTail = 3,
    processSleep = 4,
};

struct Process
{
    std::int64_t steadyTime;
    std::uint32_t framesCount;
    const TransportEvent* transport;
    const AudioBuffer* audioInputs;
    AudioBuffer* audioOutputs;
    std::uint32_t audioInputsCount;
    std::uint32_t audioOutputsCount;
    const InputEvents* inEvents;
    const OutputEvents* outEvents;
};

#if defined(__x86_64__) || defined(_M_X64) || defined(__aarch64__) || defined(_M_ARM64)
// 4 + 4 + 2 + 2 + 4 bytes give 16 with no padding.
static_assert (sizeof (EventHeader) == 16 && offsetof (EventHeader, spaceId) == 8 && offsetof (EventHeader, flags) == 12);
static_assert (sizeof (ParamValueEvent) == 56 && offsetof (ParamValueEvent, paramId) == 16 && offsetof (ParamValueEvent, cookie) == 24 && offsetof (ParamValueEvent, noteId) == 32 && offsetof (ParamValueEvent, key) == 40 && offsetof (ParamValueEvent, value) == 48);
static_assert (sizeof (ParamGestureEvent) == 20);
static_assert (sizeof (InputEvents) == 24 && sizeof (OutputEvents) == 16);
static_assert (sizeof (AudioBuffer) == 32 && offsetof (AudioBuffer, channelCount) == 16 && offsetof (AudioBuffer, constantMask) == 24);
static_assert (sizeof (Process) == 64 && offsetof (Process, transport) == 16 && offsetof (Process, audioInputsCount) == 40 && offsetof (Process, inEvents) == 48 && offsetof (Process, outEvents) == 56);
#endif
} // namespace vlm::clap
