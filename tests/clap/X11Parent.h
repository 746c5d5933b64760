#pragma once

// A plain X11 top-level window that stands in for a host's plug-in window.

namespace vlm::clap::testing
{
class X11Parent
{
public:
    static constexpr unsigned long background = 0xff00ff;

    // Opens nothing when there is no display.
    X11Parent();
    ~X11Parent();

    bool isOpen() const noexcept { return display != nullptr; }
    unsigned long getWindow() const noexcept { return window; }

    // Share of the area at the top left that shows something other than the window's background.
    double paintedShare (unsigned width, unsigned height) const;

private:
    void* display = nullptr;
    unsigned long window = 0;
};
} // namespace vlm::clap::testing
