/*
 * Puts a juce::AudioProcessor behind a table of C callbacks, each of which finds its instance
 * through pluginData. init() builds the processor, its parameter map, the editor host and the
 * event loop; activate() sizes the buffers that process() then uses. Each process() call swaps
 * parameter events with the host first and then runs the audio in sub-blocks no longer than the
 * activated maximum. Parameter changes come back through the listener callbacks into sendToHost,
 * which picks the running call's output list or a locked queue. Two thread-local markers steer
 * that choice: one names the audio call in progress, the other silences changes the layer makes
 * itself.
 */
#include "clap/wrapper/PluginInstance.h"

#include "clap/wrapper/HostExtension.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

namespace vlm::clap
{
namespace
{
    // Set while a thread runs process() or flush() on the audio thread for an
    // instance: parameter changes made there go straight into that call's
    // output events.
    struct AudioCall
    {
        // Compared by address in sendToHost, so a change in another instance on the same thread
        // does not land in this call's list.
        const void* instance = nullptr;
        // May be null when the host passes no list; changes made during such a call are then
        // dropped, not queued.
        const OutputEvents* out = nullptr;
    };

    // One per thread, so an editor change on the main thread during a block still sees no audio
    // call and goes through the queue.
    thread_local AudioCall currentAudioCall;

    // Set while the layer itself changes parameters (host events, state
    // loads): those changes are not echoed back to the host.
    thread_local int quietDepth = 0;

    // Restores the earlier value rather than clearing it, so a call nested inside another on the
    // same thread leaves the outer one intact.
    struct AudioCallScope
    {
        AudioCallScope (const void* instance, const OutputEvents* out)
            : previous (currentAudioCall)
        {
            currentAudioCall = { instance, out };
        }

        ~AudioCallScope() { currentAudioCall = previous; }

        AudioCall previous;
    };

    // Well-formed UTF-8 alone: no over-long form, no surrogate, nothing beyond
    // U+10FFFF. The framework's own check lets over-long forms through, and its
    // strings size such text by the characters it decodes to while some of
    // their copies take its bytes.
    bool isWellFormedUtf8 (const char* text, size_t length)
    {
        // Unsigned, because where char is signed a byte such as 0xc2 would be negative and fail
        // the range tests below.
        const auto* bytes = reinterpret_cast<const unsigned char*> (text);

        for (size_t i = 0; i < length;)
        {
            const auto lead = bytes[i];
            // The number of continuation bytes the lead byte announces. 0x80 to 0xbf cannot lead,
            // 0xc0 and 0xc1 could only begin over-long forms, and 0xf5 upwards lies beyond
            // U+10FFFF, so these give -1.
            const auto extra = lead < 0x80 ? 0 : lead >= 0xc2 && lead <= 0xdf ? 1
                                             : lead >= 0xe0 && lead <= 0xef   ? 2
                                             : lead >= 0xf0 && lead <= 0xf4   ? 3
                                                                              : -1;

            // length - i counts the lead byte too, so it has to exceed extra. With e2 82 at the
            // end of the text, extra is 2 and 2 bytes are left: cut short, refused before the loop
            // below reads past the end.
            if (extra < 0 || length - i <= static_cast<size_t> (extra))
                return false;

            // Strips the length marker from the lead byte. For e2 82 ac the mask is 0x7f >> 2 =
            // 0x1f, leaving 0x02; the loop then makes 0x82 and finally 0x20ac.
            auto codePoint = static_cast<std::uint32_t> (lead & (0x7f >> extra));

            for (auto k = 1; k <= extra; ++k)
            {
                if ((bytes[i + (size_t) k] & 0xc0) != 0x80)
                    return false;

                codePoint = (codePoint << 6) | (bytes[i + (size_t) k] & 0x3fu);
            }

            static constexpr std::uint32_t smallestOfLength[] { 0, 0x80, 0x800, 0x10000 };

            // Catches what the lead byte alone cannot show: e0 80 80 decodes to 0, below the 0x800
            // a three-byte form must reach; ed a0 80 gives the surrogate 0xd800; f4 90 80 80 gives
            // 0x110000.
            if (codePoint < smallestOfLength[extra] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
                return false;

            i += (size_t) extra + 1;
        }

        return true;
    }

    // A depth rather than a flag, so that the end of an inner scope does not let changes through
    // while an outer one is still open.
    struct QuietScope
    {
        QuietScope() { ++quietDepth; }
        ~QuietScope() { --quietDepth; }
    };

    bool canPush (const OutputEvents* out) noexcept
    {
        return out != nullptr && out->tryPush != nullptr;
    }
} // namespace

//==============================================================================
PluginInstance::PluginInstance (const PluginDefinition& d, const Host& h)
    : definition (d), host (h)
{
    // The lambdas capture nothing, so they convert to the plain function pointers the C struct
    // holds. Every one gets back to the instance through pluginData.
    plugin.desc = definition.descriptor;
    plugin.pluginData = this;
    plugin.init = [] (const Plugin* p)
    { return from (p).init(); };
    // The Plugin struct is a member of the instance, so p itself is dangling once this returns.
    plugin.destroy = [] (const Plugin* p)
    { delete &from (p); };
    plugin.activate = [] (const Plugin* p, double rate, std::uint32_t, std::uint32_t maxFrames)
    { return from (p).activate (rate, maxFrames); };
    plugin.deactivate = [] (const Plugin* p)
    { from (p).deactivate(); };
    // The flag does not gate process(); sendToHost reads it to decide whether the host has to be
    // asked for a flush.
    plugin.startProcessing = [] (const Plugin* p)
    {
        from (p).processing = true;
        return true;
    };
    plugin.stopProcessing = [] (const Plugin* p)
    { from (p).processing = false; };
    plugin.reset = [] (const Plugin* p)
    { from (p).reset(); };
    plugin.process = [] (const Plugin* p, const Process* data)
    { return data != nullptr ? from (p).process (*data) : (std::int32_t) processError; };
    plugin.getExtension = [] (const Plugin* p, const char* id)
    { return from (p).getExtension (id); };
    plugin.onMainThread = [] (const Plugin* p)
    { from (p).onMainThread(); };
}

PluginInstance::~PluginInstance()
{
    // The editor and the loop go first: the editor refers to the processor.
    editor.reset();
    eventLoop.reset();

    if (processor != nullptr)
    {
        // Covers a host that destroys the instance without deactivating it first.
        if (active)
            processor->releaseResources();

        processor->removeListener (this);
    }

    // Done by hand after the listener is removed, so nothing the processor does while it is
    // destroyed calls back into this object.
    processor.reset();
}

bool PluginInstance::init()
{
    // A second call is refused and leaves the first processor in place. After a failed creation
    // the pointer is still null, so init() can be tried again.
    if (processor != nullptr)
        return false;

    hostParams = hostExtension<HostParams> (host, extParams, &HostParams::requestFlush, &HostParams::rescan);
    hostLog = hostExtension<HostLog> (host, extLog, &HostLog::log);

    // The framework gives this type to the next processor constructed, so it has to be set before
    // createProcessor runs.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor.reset (definition.createProcessor != nullptr ? definition.createProcessor() : nullptr);

    if (processor == nullptr)
        return false;

    // The map and the gesture flags have to exist before the listener is added: sendToHost indexes
    // both, and a change can arrive as soon as the processor knows its listener.
    parameterMap = std::make_unique<ParameterMap> (*processor);
    gestureOpen.assign (parameterMap->size(), 0);
    processor->addListener (this);

    editor = std::make_unique<EditorHost> (*processor);
    eventLoop = std::make_unique<HostEventLoop> (host);
    eventLoop->start();
    return true;
}

bool PluginInstance::activate (double rate, std::uint32_t maxFrames)
{
    // Written as a negated comparison so that a NaN rate is refused too. A maximum of 0 would keep
    // the loop in process() from advancing, and one above the int range would not survive the
    // casts below.
    if (processor == nullptr || active || ! (rate > 0.0) || maxFrames == 0 || maxFrames > (std::uint32_t) std::numeric_limits<int>::max())
        return false;

    // The processor works in place, so one set of channels must hold the wider side: one input and
    // two outputs need 2.
    numChannels = juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());

    // channelPointers has a fixed size, and processSubBlock writes one entry per channel without
    // checking again.
    if (numChannels == 0 || numChannels > (int) channelPointers.size())
        return false;

    sampleRate = rate;
    maxFramesPerBlock = maxFrames;
    // Sized here so that the audio thread need not allocate. It holds one sub-block for each
    // channel, enough to stand in for any the host leaves out.
    scratch.setSize (numChannels, (int) maxFrames);
    // Comes before prepareToPlay, which may ask the processor for its current rate and block size.
    processor->setRateAndBufferSizeDetails (rate, (int) maxFrames);
    processor->prepareToPlay (rate, (int) maxFrames);
    active = true;
    return true;
}

void PluginInstance::deactivate()
{
    if (! active)
        return;

    // Cleared before the resources go; from here process() returns an error and flush() counts as
    // a main-thread call.
    active = false;
    processor->releaseResources();
}

void PluginInstance::reset()
{
    if (processor != nullptr)
        processor->reset();
}

//==============================================================================
std::int32_t PluginInstance::process (const Process& data)
{
    if (! active)
        return processError;

    // Lives until the function returns, so changes made inside processBlock reach this call's
    // output list as well.
    const AudioCallScope scope (this, data.outEvents);
    // Runs once per call, before any audio, however many sub-blocks follow. A call with no frames
    // still exchanges events.
    exchangeEvents (data.inEvents, data.outEvents);

    // A host block longer than promised is split to keep to what prepareToPlay was told: with a
    // maximum of 512, 1200 frames run as 512, 512 and 176.
    for (std::uint32_t offset = 0; offset < data.framesCount; offset += maxFramesPerBlock)
        processSubBlock (data, offset, juce::jmin (maxFramesPerBlock, data.framesCount - offset));

    // Claims no channel as constant, since the output is not examined and a mask left by the host
    // could be wrong.
    for (std::uint32_t i = 0; i < data.audioOutputsCount; ++i)
        data.audioOutputs[i].constantMask = 0;

    return processContinue;
}

void PluginInstance::processSubBlock (const Process& data, std::uint32_t offset, std::uint32_t frames)
{
    // Just the first port on each side is used; getAudioPort offers no others.
    const auto* in = data.audioInputsCount > 0 ? data.audioInputs : nullptr;
    auto* out = data.audioOutputsCount > 0 ? data.audioOutputs : nullptr;

    // The processor works in place on one set of channels: the host's output
    // channels, with the input copied in when the host did not run in place.
    for (int c = 0; c < numChannels; ++c)
    {
        const auto channel = (std::uint32_t) c;
        // A channel the host does not supply is worked on in scratch and its result discarded.
        // Scratch takes no offset because each sub-block starts again at its beginning.
        float* dest = out != nullptr && out->data32 != nullptr && channel < out->channelCount && out->data32[c] != nullptr
                          ? out->data32[c] + offset
                          : scratch.getWritePointer (c);
        const float* source = in != nullptr && in->data32 != nullptr && channel < in->channelCount && in->data32[c] != nullptr
                                  ? in->data32[c] + offset
                                  : nullptr;

        // A channel without input has to be cleared, or the processor would read whatever the
        // output buffer held before. Equal pointers mean the host runs in place and the samples
        // are already there.
        if (source == nullptr)
            juce::FloatVectorOperations::clear (dest, (int) frames);
        else if (source != dest)
            juce::FloatVectorOperations::copy (dest, source, (int) frames);

        channelPointers[(size_t) c] = dest;
    }

    // Refers to the channels without copying, so what the processor writes lands directly in the
    // host's buffers.
    blockView.setDataToReferTo (channelPointers.data(), numChannels, (int) frames);
    // The processor gets no MIDI input, and anything it left here in the previous sub-block is
    // discarded.
    midi.clear();

    // The processor's callback lock, as the framework's own clients take it, so
    // that suspendProcessing waits for a running block. The audio thread never
    // waits for it: while another thread holds it the block comes out silent.
    const juce::ScopedTryLock callbackLock (processor->getCallbackLock());

    if (! callbackLock.isLocked() || processor->isSuspended())
        blockView.clear();
    else
        processor->processBlock (blockView, midi);
}

void PluginInstance::exchangeEvents (const InputEvents* in, const OutputEvents* out)
{
    // Queued changes go out ahead of any made later in this call. Without a usable list they stay
    // queued for a later one.
    if (canPush (out))
        outputQueue.drainTo (*out);

    applyInputEvents (in);
}

void PluginInstance::applyInputEvents (const InputEvents* in)
{
    if (in == nullptr || in->size == nullptr || in->get == nullptr)
        return;

    // Also covers changes that listeners make synchronously, on this thread, in answer to an
    // event.
    const QuietScope quiet;
    const auto count = in->size (in);

    for (std::uint32_t i = 0; i < count; ++i)
    {
        const auto* header = in->get (in, i);

        // The size is checked before the cast below, so a short event is not read as a full
        // ParamValueEvent. Other event spaces and types are skipped, not treated as errors.
        if (header == nullptr || header->spaceId != coreEventSpace || header->type != eventParamValue || header->size < sizeof (ParamValueEvent))
            continue;

        const auto& event = *reinterpret_cast<const ParamValueEvent*> (header);
        const auto index = parameterMap->indexOf (event.paramId);

        // An id unknown to the map is ignored and the remaining events still apply.
        if (index < 0)
            continue;

        // The parameter's listeners hear of it; the quiet scope keeps it from going back to the host.
        if (const auto normalised = parameterMap->toNormalised (index, event.value))
            parameterMap->at (index).setValueNotifyingHost (*normalised);
    }
}

void PluginInstance::flush (const InputEvents* in, const OutputEvents* out)
{
    if (processor == nullptr)
        return;

    // While active the host calls this on the audio thread, otherwise on the main thread.
    std::optional<AudioCallScope> audioCall;

    // Held in an optional so that the scope, when there is one, lasts until the exchange below is
    // finished.
    if (active)
        audioCall.emplace (this, out);

    exchangeEvents (in, out);
}

//==============================================================================
void PluginInstance::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue)
{
    sendToHost (eventParamValue, index, newValue);
}

void PluginInstance::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    sendToHost (eventParamGestureBegin, index, 0.0f);
}

void PluginInstance::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    sendToHost (eventParamGestureEnd, index, 0.0f);
}

// Has two routes. On a thread inside this instance's audio call the event goes straight out
// without a lock; from anywhere else it is queued, with its gesture state kept under gestureLock.
void PluginInstance::sendToHost (std::uint16_t type, int index, float normalised)
{
    if (quietDepth > 0 || parameterMap == nullptr || index < 0 || index >= (int) parameterMap->size())
        return;

    // The framework reports values normalised from 0 to 1, while the host expects plain ones;
    // gesture events carry no value, so theirs is 0.
    const OutputEventQueue::Entry entry { type, parameterMap->idAt (index), &parameterMap->at (index), type == eventParamValue ? parameterMap->toPlain (index, normalised) : 0.0 };

    if (currentAudioCall.instance == this)
    {
        if (canPush (currentAudioCall.out))
            OutputEventQueue::send (entry, *currentAudioCall.out);

        return;
    }

    // Three is the most one change needs: begin, value and end.
    OutputEventQueue::Entry entries[3];
    int count = 0;
    bool queued = false;

    {
        // Held from reading the gesture flag until the push, so another thread cannot open or
        // close the gesture in between or slip its entries into the group.
        const juce::SpinLock::ScopedLockType lock (gestureLock);
        auto& open = gestureOpen[(size_t) index];

        // A lone value becomes begin, value, end. Within an open gesture the value is queued by
        // itself, so a drag gives one begin, its values and one end.
        if (type == eventParamValue && ! open)
        {
            entries[count++] = { eventParamGestureBegin, entry.paramId, entry.cookie, 0.0 };
            entries[count++] = entry;
            entries[count++] = { eventParamGestureEnd, entry.paramId, entry.cookie, 0.0 };
        }
        else if (type == eventParamGestureBegin && open)
        {
            // The host has already been given a begin for this parameter, so a second one adds
            // nothing.
            return;
        }
        else
        {
            entries[count++] = entry;
        }

        if (type != eventParamValue)
            open = type == eventParamGestureBegin;

        queued = outputQueue.push (entries, count);
    }

    // Reported after the lock is released, so no host function runs while it is held. While
    // processing, the next process() call drains the queue, so a flush is requested just when none
    // is expected.
    if (! queued)
        logMessage (logWarning, "Parameter change dropped: the host has not collected earlier ones");
    else if (hostParams != nullptr && ! processing)
        hostParams->requestFlush (&host);
}

//==============================================================================
bool PluginInstance::getParamValue (Id id, double& value) const
{
    const auto index = parameterMap != nullptr ? parameterMap->indexOf (id) : -1;

    if (index < 0)
        return false;

    value = parameterMap->toPlain (index, parameterMap->at (index).getValue());
    return true;
}

bool PluginInstance::paramValueToText (Id id, double value, char* buffer, std::uint32_t capacity) const
{
    const auto index = parameterMap != nullptr ? parameterMap->indexOf (id) : -1;

    // Rejects NaN and infinity before formatting, and a capacity of 0, which has no room even for
    // the terminator.
    if (index < 0 || buffer == nullptr || capacity == 0 || ! std::isfinite (value))
        return false;

    // Text too long for the buffer is cut to fit and still terminated.
    parameterMap->toText (index, value).copyToUTF8 (buffer, capacity);
    return true;
}

bool PluginInstance::paramTextToValue (Id id, const char* text, double& value) const
{
    const auto index = parameterMap != nullptr ? parameterMap->indexOf (id) : -1;

    if (index < 0 || text == nullptr)
        return false;

    // The framework's strings step over a malformed UTF-8 sequence by what its
    // lead byte promises, past the end of the text, so the host's text is
    // checked before it becomes one.
    const auto length = std::strlen (text);

    // The length is checked first because fromUTF8 takes it as an int.
    if (length > (size_t) std::numeric_limits<int>::max() || ! isWellFormedUtf8 (text, length))
        return false;

    const auto parsed = parameterMap->fromText (index, juce::String::fromUTF8 (text, (int) length));

    if (! parsed)
        return false;

    value = *parsed;
    return true;
}

//==============================================================================
bool PluginInstance::saveState (const OutputStream& stream)
{
    if (processor == nullptr || stream.write == nullptr)
        return false;

    juce::MemoryBlock block;
    processor->getStateInformation (block);

    const auto* bytes = static_cast<const char*> (block.getData());
    const auto size = (std::uint64_t) block.getSize();

    // The host may take fewer bytes than offered.
    for (std::uint64_t written = 0; written < size;)
    {
        const auto n = stream.write (&stream, bytes + written, size - written);

        // 0 counts as failure as well: written would not move and the loop would not end. An empty
        // state skips the loop and succeeds without a write.
        if (n <= 0)
            return false;

        written += (std::uint64_t) n;
    }

    return true;
}

bool PluginInstance::loadState (const InputStream& stream)
{
    if (processor == nullptr || stream.read == nullptr)
        return false;

    // The stream's buffer grows in steps rather than by each piece, so a host
    // that hands over a few bytes at a time does not make the reading copy
    // everything read so far once per piece.
    juce::MemoryOutputStream collected;
    char chunk[4096];
    // Capped at the int range because both ways of restoring take the size as an int.
    const auto limit = juce::jmin (definition.maxStateSize, (std::size_t) std::numeric_limits<int>::max());

    // The host may hand over fewer bytes than asked for; 0 ends the stream. A
    // stream longer than the processor takes is refused as soon as it shows,
    // so an endless one ends too.
    for (;;)
    {
        // Asks for up to one byte beyond the limit, which is how an over-long stream shows. With a
        // limit of 10000 the requests are 4096, 4096 and 1809; if all are filled, 10001 bytes are
        // held and the state is refused. It stays above 0, as the loop goes on only while the
        // limit is kept.
        const auto wanted = juce::jmin (sizeof (chunk), limit + 1 - collected.getDataSize());
        const auto n = stream.read (&stream, chunk, wanted);

        if (n < 0)
            return false;

        if (n == 0)
            break;

        // A host claiming to have read more than was asked for is held to that amount, so the copy
        // stays inside chunk.
        collected.write (chunk, (size_t) juce::jmin<std::int64_t> (n, (std::int64_t) wanted));

        if (collected.getDataSize() > limit)
        {
            logMessage (logWarning, "State not loaded: longer than the plug-in takes");
            return false;
        }
    }

    // A stream that ends at once is refused without touching the processor.
    if (collected.getDataSize() == 0)
        return false;

    const auto size = (int) collected.getDataSize();

    {
        // A load can change many parameters; they are kept off the event queue, and the single
        // rescan below tells the host to read the values again.
        const QuietScope quiet;

        if (definition.restoreState == nullptr)
        {
            processor->setStateInformation (collected.getData(), size);
        }
        else if (! definition.restoreState (*processor, collected.getData(), size))
        {
            logMessage (logWarning, "State not loaded: the plug-in does not recognise it");
            return false;
        }
    }

    // Reached after a successful load alone, so a refused state does not make the host read the
    // values again.
    if (hostParams != nullptr)
        hostParams->rescan (&host, paramRescanValues);

    return true;
}

//==============================================================================
bool PluginInstance::getAudioPort (std::uint32_t index, bool isInput, AudioPortInfo& info) const
{
    // One port per direction, the processor's first bus. Asking before init() or for a higher
    // index finds none.
    const auto* bus = processor != nullptr && index == 0 ? processor->getBus (isInput, 0) : nullptr;

    if (bus == nullptr || bus->getNumberOfChannels() == 0)
        return false;

    const auto* otherSide = processor->getBus (! isInput, 0);
    const auto channels = bus->getNumberOfChannels();

    info = {};
    info.id = 0;
    bus->getName().copyToUTF8 (info.name, nameSize);
    info.flags = audioPortIsMain;
    info.channelCount = (std::uint32_t) channels;
    // Layouts other than mono and stereo are described by their channel count alone.
    info.portType = channels == 1 ? portMono : (channels == 2 ? portStereo : nullptr);
    // In-place processing is offered when both sides have equally many channels; 0 is then the id
    // of the port opposite. One input and two outputs give invalidId.
    info.inPlacePair = otherSide != nullptr && otherSide->getNumberOfChannels() == channels ? 0 : invalidId;
    return true;
}

std::uint32_t PluginInstance::getTailSamples() const
{
    const auto seconds = processor != nullptr ? processor->getTailLengthSeconds() : 0.0;

    // The negated comparison sends NaN to 0 along with zero and negative lengths.
    if (! (seconds > 0.0))
        return 0;

    // Rounded up so that a fraction of a sample still counts: 0.00001 s at 44100 Hz is 0.441 and
    // gives 1.
    const auto samples = std::ceil (seconds * sampleRate);
    // An endless tail arrives as infinity and becomes the largest value; converting it directly
    // would be undefined.
    return samples >= (double) std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                                         : (std::uint32_t) samples;
}

void PluginInstance::logMessage (std::int32_t severity, const char* message) const
{
    if (hostLog != nullptr)
        hostLog->log (&host, severity, message);
}

void PluginInstance::onMainThread()
{
    if (eventLoop != nullptr)
        eventLoop->onMainThread();
}

//==============================================================================
const PluginParams PluginInstance::paramsExtension {
    [] (const Plugin* p) -> std::uint32_t
    {
        // The host may ask before init() has built the map and then sees no parameters.
        auto& self = from (p);
        return self.parameterMap != nullptr ? self.parameterMap->size() : 0;
    },
    [] (const Plugin* p, std::uint32_t index, ParamInfo* info)
    {
        auto& self = from (p);

        if (info == nullptr || self.parameterMap == nullptr || index >= self.parameterMap->size())
            return false;

        self.parameterMap->fillInfo ((int) index, *info);
        return true;
    },
    [] (const Plugin* p, Id id, double* value)
    { return value != nullptr && from (p).getParamValue (id, *value); },
    [] (const Plugin* p, Id id, double value, char* buffer, std::uint32_t capacity)
    { return from (p).paramValueToText (id, value, buffer, capacity); },
    [] (const Plugin* p, Id id, const char* text, double* value)
    { return value != nullptr && from (p).paramTextToValue (id, text, *value); },
    [] (const Plugin* p, const InputEvents* in, const OutputEvents* out)
    { from (p).flush (in, out); },
};

// The entries are matched to the struct's fields by position, here and in the other extension
// tables, so their order has to follow the declaration.
const PluginState PluginInstance::stateExtension {
    [] (const Plugin* p, const OutputStream* stream)
    { return stream != nullptr && from (p).saveState (*stream); },
    [] (const Plugin* p, const InputStream* stream)
    { return stream != nullptr && from (p).loadState (*stream); },
};

const PluginAudioPorts PluginInstance::audioPortsExtension {
    [] (const Plugin* p, bool isInput) -> std::uint32_t
    {
        AudioPortInfo info;
        // The count comes from the same function that describes the port, so the two cannot
        // disagree.
        return from (p).getAudioPort (0, isInput, info) ? 1 : 0;
    },
    [] (const Plugin* p, std::uint32_t index, bool isInput, AudioPortInfo* info)
    {
        return info != nullptr && from (p).getAudioPort (index, isInput, *info);
    },
};

const PluginLatency PluginInstance::latencyExtension {
    [] (const Plugin* p) -> std::uint32_t
    {
        auto& self = from (p);
        // A negative latency is raised to 0 first; cast directly, -1 would become 4294967295.
        return self.processor != nullptr ? (std::uint32_t) juce::jmax (0, self.processor->getLatencySamples()) : 0;
    },
};

const PluginTail PluginInstance::tailExtension {
    [] (const Plugin* p)
    { return from (p).getTailSamples(); },
};

const PluginGui PluginInstance::guiExtension {
    [] (const Plugin*, const char* api, bool isFloating)
    { return EditorHost::isApiSupported (api, isFloating); },
    [] (const Plugin*, const char** api, bool* isFloating)
    {
        if (api == nullptr || isFloating == nullptr)
            return false;

        *api = EditorHost::preferredApi();
        *isFloating = false;
        return true;
    },
    [] (const Plugin* p, const char* api, bool isFloating)
    {
        auto& self = from (p);
        // The api is tested again here, since create() is not told which one the host chose.
        return self.editor != nullptr && EditorHost::isApiSupported (api, isFloating) && self.editor->create();
    },
    [] (const Plugin* p)
    {
        if (auto* e = from (p).editor.get())
            e->destroy();
    },
    [] (const Plugin*, double)
    { return false; },
    [] (const Plugin* p, std::uint32_t* width, std::uint32_t* height)
    {
        auto* e = from (p).editor.get();
        return e != nullptr && width != nullptr && height != nullptr && e->getSize (*width, *height);
    },
    [] (const Plugin*)
    { return false; },
    [] (const Plugin*, GuiResizeHints* hints)
    {
        if (hints == nullptr)
            return false;

        *hints = {};
        return true;
    },
    [] (const Plugin*, std::uint32_t*, std::uint32_t*)
    { return false; },
    [] (const Plugin* p, std::uint32_t width, std::uint32_t height)
    {
        std::uint32_t w = 0, h = 0;
        auto* e = from (p).editor.get();
        // The window cannot be resized through this interface, so a size is accepted just when it
        // is the one the editor already has.
        return e != nullptr && e->getSize (w, h) && w == width && h == height;
    },
    [] (const Plugin* p, const Window* window)
    {
        auto* e = from (p).editor.get();
        return e != nullptr && window != nullptr && e->setParent (*window);
    },
    [] (const Plugin*, const Window*)
    { return false; },
    [] (const Plugin*, const char*) {},
    [] (const Plugin* p)
    {
        auto* e = from (p).editor.get();
        return e != nullptr && e->setVisible (true);
    },
    [] (const Plugin* p)
    {
        auto* e = from (p).editor.get();
        return e != nullptr && e->setVisible (false);
    },
};

const PluginTimerSupport PluginInstance::timerExtension {
    [] (const Plugin* p, Id timerId)
    {
        // The loop exists from init() on; a timer call without one is ignored.
        if (auto* loop = from (p).eventLoop.get())
            loop->onTimer (timerId);
    },
};

const PluginPosixFdSupport PluginInstance::fdExtension {
    [] (const Plugin* p, int fd, std::uint32_t flags)
    {
        if (auto* loop = from (p).eventLoop.get())
            loop->onFd (fd, flags);
    },
};

const void* PluginInstance::getExtension (const char* id) const
{
    if (id == nullptr)
        return nullptr;

    // Compares the characters, as the host's copy of an id has a different address from the
    // constant here.
    const auto is = [id] (const char* name)
    { return std::strcmp (id, name) == 0; };

    if (is (extParams))
        return &paramsExtension;
    if (is (extState))
        return &stateExtension;
    if (is (extAudioPorts))
        return &audioPortsExtension;
    if (is (extLatency))
        return &latencyExtension;
    if (is (extTail))
        return &tailExtension;
    // Depends on the processor, so before init() the answer is null even for a processor that has
    // an editor.
    if (is (extGui))
        return processor != nullptr && processor->hasEditor() ? &guiExtension : nullptr;

#if JUCE_LINUX || JUCE_BSD
    if (is (extTimerSupport))
        return &timerExtension;
    if (is (extPosixFdSupport))
        return &fdExtension;
#endif

    return nullptr;
}
} // namespace vlm::clap
