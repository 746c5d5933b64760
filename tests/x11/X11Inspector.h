#pragma once

// Looks at other programs' X windows from a connection of its own: whose
// windows they are, what the X server holds for their owner (through the X
// resource extension) and what they show. Lets a host test see what a loaded
// plug-in does on the display without linking any of its code.

#include <cstdint>
#include <string>

namespace vlm::testing
{
class X11Inspector
{
public:
    // Opens nothing when there is no display.
    X11Inspector();
    ~X11Inspector();

    X11Inspector (const X11Inspector&) = delete;
    X11Inspector& operator= (const X11Inspector&) = delete;

    bool isOpen() const noexcept { return display != nullptr; }

    // An id that names the X client owning the first window below `window`
    // (depth first) that a client other than `window`'s owner created: for a
    // host's window, the plug-in's X connection. 0 when there is none.
    unsigned long clientOfForeignChild (unsigned long window) const;

    // The number of resources of the given type ("COLORMAP", "WINDOW", ...)
    // that the X server holds for the client that `clientId` names; -1 when
    // the server cannot tell (no resource extension, or the client is gone).
    int resourcesHeldBy (unsigned long clientId, const std::string& type) const;

    // Keeps the window's contents off-screen as well, so that reading them
    // back is not spoilt by other windows on top.
    void keepContents (unsigned long window) const;

    // A fingerprint of what the window shows now; 0 when it cannot be read.
    std::uint64_t pictureOf (unsigned long window) const;

private:
    unsigned long ownerBase (unsigned long xid) const;

    void* display = nullptr;
};
} // namespace vlm::testing
