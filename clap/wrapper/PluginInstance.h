#pragma once

// One CLAP plug-in instance around a juce::AudioProcessor: the plug-in
// calls, the parameter, state, audio-port, latency, tail and GUI extensions,
// and the host's timer and fd callbacks that drive the framework's loop.
//
// Parameter events from the host are applied in their order at the start of
// the block they arrive in, before the processor runs the block: the
// processor reads its parameters once per block anyway, so splitting blocks
// at event times would buy nothing but smaller blocks.
//
// Parameter changes made by the editor or the processor itself reach the host
// as output events; one made without a gesture of its own is wrapped in a
// gesture begin and end.

#include "clap/abi/Extensions.h"
#include "clap/wrapper/EditorHost.h"
#include "clap/wrapper/HostEventLoop.h"
#include "clap/wrapper/OutputEventQueue.h"
#include "clap/wrapper/ParameterMap.h"
#include "clap/wrapper/PluginDefinition.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

namespace vlm::clap
{
class PluginInstance final : private juce::AudioProcessorListener
{
public:
    // Does no host calls; the host calls init() next.
    PluginInstance (const PluginDefinition& definition, const Host& host);
    ~PluginInstance() override;

    const Plugin* getPlugin() const noexcept { return &plugin; }

private:
    static PluginInstance& from (const Plugin* p) { return *static_cast<PluginInstance*> (p->pluginData); }

    // Plug-in calls
    bool init();
    bool activate (double sampleRate, std::uint32_t maxFrames);
    void deactivate();
    void reset();
    std::int32_t process (const Process& data);
    const void* getExtension (const char* id) const;
    void onMainThread();

    // Extensions
    bool getParamValue (Id id, double& value) const;
    bool paramValueToText (Id id, double value, char* buffer, std::uint32_t capacity) const;
    bool paramTextToValue (Id id, const char* text, double& value) const;
    void flush (const InputEvents* in, const OutputEvents* out);
    bool saveState (const OutputStream& stream);
    bool loadState (const InputStream& stream);
    bool getAudioPort (std::uint32_t index, bool isInput, AudioPortInfo& info) const;
    std::uint32_t getTailSamples() const;

    // Hands the queued changes to the host, then applies the host's events.
    void exchangeEvents (const InputEvents* in, const OutputEvents* out);
    void applyInputEvents (const InputEvents* in);
    void processSubBlock (const Process& data, std::uint32_t offset, std::uint32_t frames);
    void logMessage (std::int32_t severity, const char* message) const;

    // Changes coming from the processor's parameters.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void sendToHost (std::uint16_t type, int index, float normalised);

    static const PluginParams paramsExtension;
    static const PluginState stateExtension;
    static const PluginAudioPorts audioPortsExtension;
    static const PluginLatency latencyExtension;
    static const PluginTail tailExtension;
    static const PluginGui guiExtension;
    static const PluginTimerSupport timerExtension;
    static const PluginPosixFdSupport fdExtension;

    // Declared first so that the framework outlives everything below.
    juce::ScopedJuceInitialiser_GUI juceLibrary;

    const PluginDefinition& definition;
    const Host& host;
    Plugin plugin {};

    const HostParams* hostParams = nullptr;
    const HostLog* hostLog = nullptr;

    std::unique_ptr<juce::AudioProcessor> processor;
    std::unique_ptr<ParameterMap> parameterMap;
    std::unique_ptr<HostEventLoop> eventLoop;
    std::unique_ptr<EditorHost> editor;
    OutputEventQueue outputQueue;
    juce::SpinLock gestureLock; // taken only off the audio thread; every push to outputQueue is made under it
    std::vector<char> gestureOpen; // per parameter: a gesture from the processor is under way

    std::atomic<bool> active { false };
    std::atomic<bool> processing { false };
    double sampleRate = 44100.0;
    std::uint32_t maxFramesPerBlock = 0;
    int numChannels = 0;
    juce::AudioBuffer<float> scratch;
    juce::AudioBuffer<float> blockView;
    juce::MidiBuffer midi;
    std::array<float*, 16> channelPointers {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginInstance)
};
} // namespace vlm::clap
