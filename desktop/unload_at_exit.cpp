#include "desktop/unload_at_exit.h"

#include "desktop/main_window.h"

#include <cstdlib>

namespace varnek {
namespace {

Varnek* windowToUnload = nullptr;

void unloadWindow() {
    if (windowToUnload)
        windowToUnload->unload();
}

} // namespace

void unloadAtExit(Varnek& window) {
    static const bool registered = std::atexit(unloadWindow) == 0;
    (void)registered;
    windowToUnload = &window;
    QObject::connect(&window, &QObject::destroyed, [] { windowToUnload = nullptr; });
}

} // namespace varnek
