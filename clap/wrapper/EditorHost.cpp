/*
 * Creates the processor's editor, attaches it to the host's window and takes it down again. The
 * order is create, then setParent, then visibility changes, and destroy at the end; without an
 * editor the other calls return false or do nothing. The editor pointer is the only state, so
 * after destroy a new create can follow.
 */
#include "clap/wrapper/EditorHost.h"

#include <cstring>

namespace vlm::clap
{
EditorHost::EditorHost (juce::AudioProcessor& p)
    : processor (p)
{
}

EditorHost::~EditorHost()
{
    destroy();
}

bool EditorHost::isApiSupported (const char* api, bool isFloating)
{
    return api != nullptr && ! isFloating && std::strcmp (api, preferredApi()) == 0;
}

const char* EditorHost::preferredApi()
{
#if JUCE_WINDOWS
    return windowApiWin32;
#else
    return windowApiX11;
#endif
}

bool EditorHost::create()
{
    // A second create without a destroy is refused, so the existing editor stays in place.
    if (editor != nullptr)
        return false;

    editor.reset (processor.createEditorIfNeeded());
    return editor != nullptr;
}

void EditorHost::destroy()
{
    if (editor == nullptr)
        return;

    // Leaves the host's window before deletion, while the native parent can still be used.
    editor->setVisible (false);
    editor->removeFromDesktop();
    editor.reset();
}

bool EditorHost::getSize (std::uint32_t& width, std::uint32_t& height) const
{
    if (editor == nullptr)
        return false;

    width = (std::uint32_t) juce::jmax (0, editor->getWidth());
    height = (std::uint32_t) juce::jmax (0, editor->getHeight());
    return true;
}

bool EditorHost::setParent (const Window& window)
{
    if (editor == nullptr || ! isApiSupported (window.api, false))
        return false;

#if JUCE_WINDOWS
    auto* parent = window.win32;
#else
    // The X11 window id is a number, but addToDesktop takes the native parent as a pointer.
    auto* parent = reinterpret_cast<void*> (static_cast<std::uintptr_t> (window.x11));
#endif

    if (parent == nullptr)
        return false;

    editor->setOpaque (true);
    editor->addToDesktop (0, parent);
    editor->setVisible (true);
    return editor->isOnDesktop();
}

bool EditorHost::setVisible (bool shouldBeVisible)
{
    if (editor == nullptr)
        return false;

    editor->setVisible (shouldBeVisible);
    return true;
}
} // namespace vlm::clap
