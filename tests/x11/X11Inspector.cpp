/*
 * Answers questions about other clients' windows over a private X connection, opened in the
 * constructor and closed in the destructor. The queries use that connection unchecked, so isOpen()
 * must be true first. clientOfForeignChild() yields the id that resourcesHeldBy() takes, while
 * keepContents() prepares a window for pictureOf(). Failed requests become return values through
 * an error trap.
 */
#include "X11Inspector.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/Xcomposite.h>

#include <cstdlib>
#include <vector>

namespace vlm::testing
{
namespace
{
    Display* asDisplay (void* d) { return static_cast<Display*> (d); }

    // A request about another client's window may fail when that client has just
    // destroyed it. Xlib's default handler would end the program, and the handler
    // is shared with the framework in the same process, so it is swapped only
    // around such requests.
    class ScopedErrorTrap
    {
    public:
        explicit ScopedErrorTrap (Display* d)
            : display (d)
        {
            // Errors arrive asynchronously, so those of earlier requests are delivered to the old
            // handler before the flag is cleared and the handler swapped.
            XSync (display, False);
            failed = false;
            previous = XSetErrorHandler (&ScopedErrorTrap::note);
        }

        ~ScopedErrorTrap() { XSetErrorHandler (previous); }

        bool hasFailed()
        {
            // Waits until the server has processed everything sent so far; otherwise an error from
            // a request without a reply could arrive after the trap is gone.
            XSync (display, False);
            return failed;
        }

    private:
        static int note (Display*, XErrorEvent*)
        {
            failed = true;
            return 0;
        }

        // Static because Xlib passes the handler no user data. Traps must not nest: an inner one
        // would clear the outer one's result.
        static inline bool failed = false;
        Display* display;
        XErrorHandler previous;
    };
} // namespace

X11Inspector::X11Inspector()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return;

    display = XOpenDisplay (nullptr);
}

X11Inspector::~X11Inspector()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

unsigned long X11Inspector::ownerBase (unsigned long xid) const
{
    int count = 0;
    XResClient* clients = nullptr;

    if (XResQueryClients (asDisplay (display), &count, &clients) == 0)
        return 0;

    unsigned long base = 0;

    // A client's ids share the bits outside its mask: with base 0x600000 and mask 0x1fffff, window
    // 0x600012 reduces to 0x600000 and matches. No match leaves 0.
    for (int i = 0; i < count && base == 0; ++i)
        if ((xid & ~clients[i].resource_mask) == clients[i].resource_base)
            base = clients[i].resource_base;

    XFree (clients);
    return base;
}

unsigned long X11Inspector::clientOfForeignChild (unsigned long window) const
{
    auto* d = asDisplay (display);
    const auto owner = ownerBase (window);
    std::vector<::Window> pending { window };

    while (! pending.empty())
    {
        const auto current = pending.back();
        pending.pop_back();

        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        ScopedErrorTrap trap (d);

        // A window that has vanished meanwhile is skipped and the search goes on with the rest.
        if (XQueryTree (d, current, &root, &parent, &children, &count) == 0 || trap.hasFailed())
            continue;

        for (unsigned int i = 0; i < count; ++i)
        {
            const auto childOwner = ownerBase (children[i]);

            // The direct children are checked in order before any is descended into; the last one
            // pushed is then searched first. A child with no known owner (0) is not reported, but
            // its own children are still searched.
            if (childOwner != 0 && childOwner != owner)
            {
                XFree (children);
                return childOwner;
            }

            pending.push_back (children[i]);
        }

        if (children != nullptr)
            XFree (children);
    }

    return 0;
}

int X11Inspector::resourcesHeldBy (unsigned long clientId, const std::string& type) const
{
    auto* d = asDisplay (display);
    int numTypes = 0;
    XResType* types = nullptr;
    ScopedErrorTrap trap (d);

    if (XResQueryClientResources (d, clientId, &numTypes, &types) == 0 || trap.hasFailed())
        return -1;

    int held = 0;

    // A type missing from the list leaves 0, distinct from the -1 of a failed query.
    for (int i = 0; i < numTypes; ++i)
    {
        if (auto* name = XGetAtomName (d, types[i].resource_type))
        {
            if (type == name)
                held = static_cast<int> (types[i].count);

            XFree (name);
        }
    }

    XFree (types);
    return held;
}

void X11Inspector::keepContents (unsigned long window) const
{
    auto* d = asDisplay (display);
    int eventBase = 0, errorBase = 0;

    if (XCompositeQueryExtension (d, &eventBase, &errorBase))
    {
        ScopedErrorTrap trap (d);
        XCompositeRedirectWindow (d, window, CompositeRedirectAutomatic);
        // Called for its sync: the redirect has no reply, so its error must be collected before
        // the trap ends. The result is ignored.
        trap.hasFailed();
    }
}

std::uint64_t X11Inspector::pictureOf (unsigned long window) const
{
    auto* d = asDisplay (display);
    ScopedErrorTrap trap (d);
    XWindowAttributes attributes {};

    // XGetImage fails with BadMatch on a window that is not viewable, so that case ends here.
    if (XGetWindowAttributes (d, window, &attributes) == 0 || trap.hasFailed() || attributes.map_state != IsViewable)
        return 0;

    auto* image = XGetImage (d, window, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height, AllPlanes, ZPixmap);

    if (trap.hasFailed() || image == nullptr)
    {
        if (image != nullptr)
            XDestroyImage (image);

        return 0;
    }

    // FNV-1a over the pixels.
    std::uint64_t hash = 14695981039346656037ull;
    const auto* bytes = reinterpret_cast<const unsigned char*> (image->data);
    const auto size = static_cast<std::size_t> (image->bytes_per_line) * static_cast<std::size_t> (image->height);

    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;

    XDestroyImage (image);
    // 0 is reserved for failure, so a real hash of 0 becomes 1.
    return hash == 0 ? 1 : hash;
}
} // namespace vlm::testing
