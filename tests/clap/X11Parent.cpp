/*
 * Opens its own display connection and a window filled with a known colour, then measures how much
 * of it has been painted over. Without a reachable display the object stays closed, so isOpen must
 * be checked before paintedShare.
 */
#include "X11Parent.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

#include <cstddef>
#include <cstdlib>

namespace vlm::clap::testing
{
X11Parent::X11Parent()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return;

    auto* d = XOpenDisplay (nullptr);

    if (d == nullptr)
        return;

    display = d;
    window = XCreateSimpleWindow (d, DefaultRootWindow (d), 0, 0, 1400, 800, 0, 0, background);

    // Kept off-screen as well, so that reading it back is not spoilt by other windows on top.
    int eventBase = 0, errorBase = 0;

    if (XCompositeQueryExtension (d, &eventBase, &errorBase))
        XCompositeRedirectWindow (d, window, CompositeRedirectAutomatic);

    XMapWindow (d, window);
    // Waits for the server to process the requests, so the window exists before other connections
    // use its id.
    XSync (d, False);
}

X11Parent::~X11Parent()
{
    if (auto* d = static_cast<Display*> (display))
    {
        XDestroyWindow (d, window);
        XCloseDisplay (d);
    }
}

double X11Parent::paintedShare (unsigned width, unsigned height) const
{
    auto* d = static_cast<Display*> (display);
    XSync (d, False);
    auto* image = XGetImage (d, window, 0, 0, width, height, AllPlanes, ZPixmap);

    if (image == nullptr)
        return 0.0;

    std::size_t painted = 0;

    // The mask keeps the 24 colour bits; 30000 differing pixels in 400 by 300 give 0.25.
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            painted += (XGetPixel (image, (int) x, (int) y) & 0xffffff) != background ? 1 : 0;

    XDestroyImage (image);
    return (double) painted / (double) (width * height);
}
} // namespace vlm::clap::testing
