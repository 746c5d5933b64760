#pragma once

// Parameter changes made off the audio thread (editor, programs, undo) on
// their way to the host's output event list. Any non-audio thread may push,
// but the owner must serialise the pushers (the plug-in instance pushes only
// under its gesture lock); one thread at a time, the audio thread while
// processing, pops without locking or allocating.

#include "clap/abi/Events.h"

#include <juce_core/juce_core.h>

#include <array>

namespace vlm::clap
{
class OutputEventQueue
{
public:
    struct Entry
    {
        std::uint16_t type = eventParamValue; // value, gesture begin or gesture end
        Id paramId = invalidId;
        void* cookie = nullptr;
        double value = 0.0; // plain value, for value events
    };

    // False when the queue is full and the entries were dropped.
    bool push (const Entry* entries, int count)
    {
        if (fifo.getFreeSpace() < count)
            return false;

        const auto scope = fifo.write (count);
        copyIn (entries, scope.startIndex1, scope.blockSize1);
        copyIn (entries + scope.blockSize1, scope.startIndex2, scope.blockSize2);
        return true;
    }

    // Sends every queued entry to the host as events at time 0.
    void drainTo (const OutputEvents& out) noexcept
    {
        const auto scope = fifo.read (fifo.getNumReady());

        for (int i = 0; i < scope.blockSize1; ++i)
            send (storage[(size_t) (scope.startIndex1 + i)], out);

        for (int i = 0; i < scope.blockSize2; ++i)
            send (storage[(size_t) (scope.startIndex2 + i)], out);
    }

    static void send (const Entry& e, const OutputEvents& out) noexcept
    {
        if (e.type == eventParamValue)
        {
            ParamValueEvent event {};
            event.header = { sizeof (ParamValueEvent), 0, coreEventSpace, eventParamValue, 0 };
            event.paramId = e.paramId;
            event.cookie = e.cookie;
            event.noteId = -1;
            event.portIndex = -1;
            event.channel = -1;
            event.key = -1;
            event.value = e.value;
            out.tryPush (&out, &event.header);
        }
        else
        {
            ParamGestureEvent event {};
            event.header = { sizeof (ParamGestureEvent), 0, coreEventSpace, e.type, 0 };
            event.paramId = e.paramId;
            out.tryPush (&out, &event.header);
        }
    }

private:
    static constexpr int capacity = 4096;

    void copyIn (const Entry* entries, int start, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
            storage[(size_t) (start + i)] = entries[i];
    }

    juce::AbstractFifo fifo { capacity };
    std::array<Entry, capacity> storage;
};
} // namespace vlm::clap
