#ifndef VARNEK_DESKTOP_UNLOAD_AT_EXIT_H
#define VARNEK_DESKTOP_UNLOAD_AT_EXIT_H

namespace varnek {

class Varnek;

// When the connection to the display breaks (the X server went away with
// the session, or died), Qt ends the program then and there with exit(1):
// past the event loop, the window's close and aboutToQuit. From now on any
// exit() while the window lives still unloads it first, saving its
// settings once; the program still ends as exit() was asked to.
void unloadAtExit(Varnek& window);

} // namespace varnek

#endif
