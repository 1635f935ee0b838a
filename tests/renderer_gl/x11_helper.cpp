// Xlib calls behind the GL tests' window lookups and close requests.
#include "x11_helper.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h> /* XA_STRING */
#include <X11/Xutil.h>
#include <string.h>

namespace tarrow_test {

namespace {

/* The window's UTF-8 title (_NET_WM_NAME), empty without one. */
std::string utf8_title(Display* display, Window window)
{
    // XGetWindowProperty counts its length in 32-bit units, so 1024 reads at most 4096 bytes of
    // title. A property of a type other than UTF8_STRING comes back with a count of 0, which
    // leaves the title empty.
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* name = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &after, &name) ==
            Success &&
        name != nullptr) {
        // The count is in bytes here, as UTF-8 text is stored in 8-bit items. The string takes a
        // copy, so Xlib's buffer can be freed at once.
        title.assign(reinterpret_cast<const char*>(name), count);
        XFree(name);
    }
    return title;
}

/* A window whose WM_NAME or UTF-8 title is name. */
Window find_named(Display* display, Window window, const char* name)
{
    char* title = nullptr;
    bool match = utf8_title(display, window) == name;
    if (XFetchName(display, window, &title) != 0 && title != nullptr) {
        match = match || strcmp(title, name) == 0;
        XFree(title);
    }
    XWindowAttributes attributes;
    // A title can be set before the window is mapped. IsViewable also requires every ancestor to
    // be mapped, so a caller that polls gets 0 until the window can be seen. A match that is not
    // viewable still has its children searched.
    if (match && XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable) {
        return window;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    // The search goes depth first, because a window manager may put the titled window inside a
    // frame of its own, below the root's direct children. The first match ends the loops at all
    // levels.
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0) {
        for (unsigned int i = 0; i < count && found == 0; ++i) {
            found = find_named(display, children[i], name);
        }
        if (children != nullptr) {
            XFree(children);
        }
    }
    return found;
}

}

x11_window x11_find_window(const char* name)
{
    x11_window result = {0, 0, 0};
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return result;
    }
    const Window root = DefaultRootWindow(display);
    const Window window = find_named(display, root, name);
    if (window != 0) {
        Window child = 0;
        int x = 0;
        int y = 0;
        // Translating the window's own (0, 0) gives its place on the screen even inside a frame,
        // where its attributes would give a position relative to the parent.
        XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
        result = {window, x, y};
    }
    XCloseDisplay(display);
    return result;
}

std::vector<rgba> x11_window_pixels(unsigned long window, uint32_t width, uint32_t height)
{
    std::vector<rgba> pixels;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return pixels;
    }
    // Reading an unmapped window raises an X error, and Xlib's default handler ends the process.
    // With a handler that returns, the image is null and the result stays empty.
    XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (image != nullptr) {
        pixels.resize(static_cast<size_t>(width) * height);
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                const unsigned long p = XGetPixel(image, static_cast<int>(x), static_cast<int>(y));
                // XImage rows run top down, so they are flipped: with height 600, y = 0 lands in
                // row 599. The shifts expect red in bits 16 to 23, green in 8 to 15 and blue in 0
                // to 7: 0x336699 becomes 0x33, 0x66, 0x99.
                pixels[static_cast<size_t>(height - 1 - y) * width + x] = {
                    static_cast<uint8_t>((p & image->red_mask) >> 16), static_cast<uint8_t>((p & image->green_mask) >> 8),
                    static_cast<uint8_t>(p & image->blue_mask), 255};
            }
        }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return pixels;
}

bool x11_request_close(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server sends the event to the client that created the window.
    // True therefore means the request was sent, not that the window closed.
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

bool x11_expose(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    // A width and height of 0 reach to the window's right and bottom edges, and the final True
    // asks for the Expose events.
    XClearArea(display, window, 0, 0, 0, 0, True);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

x11_window_facts x11_facts(unsigned long window)
{
    x11_window_facts facts = {0, 0, false, ""};
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return facts;
    }
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) != 0) {
        facts.width = attributes.width;
        facts.height = attributes.height;
    }
    XSizeHints* hints = XAllocSizeHints();
    long supplied = 0;
    if (hints != nullptr && XGetWMNormalHints(display, window, hints, &supplied) != 0) {
        // The sizes count only when their flags are set. Minimum and maximum both 800 x 600 mean
        // fixed; a maximum of 1600 x 1200 does not.
        facts.fixed_size = (hints->flags & PMinSize) != 0 && (hints->flags & PMaxSize) != 0 &&
                           hints->min_width == hints->max_width && hints->min_height == hints->max_height;
    }
    XFree(hints);
    facts.title = utf8_title(display, window);
    XCloseDisplay(display);
    return facts;
}

bool x11_set_resources(const std::string& resources)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    const Atom property = XInternAtom(display, "RESOURCE_MANAGER", False);
    if (resources.empty()) {
        XDeleteProperty(display, DefaultRootWindow(display), property);
    } else {
        // The new text replaces the whole property without merging. Its length is in bytes without
        // a terminator: "Xft.dpi: 192" stores 12.
        XChangeProperty(display, DefaultRootWindow(display), property, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
    }
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

// Event selection is per client, so the window's owner keeps receiving its keys. It lasts only as
// long as the connection, which therefore stays open for the object's lifetime. The sync puts it
// in force before the constructor returns.
x11_key_watch::x11_key_watch(unsigned long window) : display_(XOpenDisplay(nullptr))
{
    if (display_ != nullptr) {
        XSelectInput(static_cast<Display*>(display_), window, KeyPressMask | KeyReleaseMask);
        XSync(static_cast<Display*>(display_), False);
    }
}

x11_key_watch::~x11_key_watch()
{
    if (display_ != nullptr) {
        XCloseDisplay(static_cast<Display*>(display_));
    }
}

uint32_t x11_key_watch::presses()
{
    Display* display = static_cast<Display*>(display_);
    if (display == nullptr) {
        return 0;
    }
    // The round trip brings in events the server has already sent, and False keeps them queued for
    // the loop below.
    XSync(display, False);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == KeyPress) {
            ++presses_;
        }
    }
    // The total runs over the object's lifetime: two presses, then one more, give 2 and then 3.
    return presses_;
}

} // namespace tarrow_test
