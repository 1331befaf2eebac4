#ifndef VARNEK_DESKTOP_TERMINATION_SIGNALS_H
#define VARNEK_DESKTOP_TERMINATION_SIGNALS_H

class QWidget;

namespace varnek {

// From now on SIGTERM and SIGINT end the program as closing the window does:
// the window unloads, saving its settings, and the event loop ends.
void closeOnTerminationSignals(QWidget& window);

} // namespace varnek

#endif
