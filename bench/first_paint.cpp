// Waits until a pixel of the X display's root window takes a colour, as a window's first paint
// gives it, and prints the wall-clock time it saw it, in milliseconds since the epoch (as
// `date +%s%3N`). Polls about every millisecond, so that the moment is not lost between the
// screenshots a script could take.
// Usage: bench_first_paint X Y RRGGBB [timeout seconds]  (exit status 1 on the timeout)

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

long long epochMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s X Y RRGGBB [timeout seconds]\n", argv[0]);
        return 2;
    }
    const int x = std::atoi(argv[1]);
    const int y = std::atoi(argv[2]);
    const unsigned long wanted = std::strtoul(argv[3], nullptr, 16);
    const double timeout = argc > 4 ? std::atof(argv[4]) : 60;
    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    if (!display) {
        std::fprintf(stderr, "bench_first_paint: no display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display.get());
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    while (std::chrono::steady_clock::now() < end) {
        XImage* image = XGetImage(display.get(), root, x, y, 1, 1, AllPlanes, ZPixmap);
        const unsigned long pixel = image ? XGetPixel(image, 0, 0) & 0xFFFFFF : ~wanted;
        if (image)
            XDestroyImage(image);
        if (pixel == wanted) {
            std::printf("%lld\n", epochMilliseconds());
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 1;
}
