#pragma once

// The processor's editor embedded in a window of the host (X11 on Linux,
// Win32 on Windows). The editor keeps its own size; the host is told that
// size and that it cannot be resized.

#include "clap/abi/Extensions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace vlm::clap
{
class EditorHost
{
public:
    explicit EditorHost (juce::AudioProcessor& processor);
    ~EditorHost();

    static bool isApiSupported (const char* api, bool isFloating);
    static const char* preferredApi();

    bool create();
    void destroy();

    bool getSize (std::uint32_t& width, std::uint32_t& height) const;
    bool setParent (const Window& window);
    bool setVisible (bool shouldBeVisible);

private:
    juce::AudioProcessor& processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace vlm::clap
