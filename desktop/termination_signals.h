#ifndef VARNEK_DESKTOP_TERMINATION_SIGNALS_H
#define VARNEK_DESKTOP_TERMINATION_SIGNALS_H

class QWidget;

namespace varnek {

// From now on SIGTERM, SIGINT and SIGHUP (what the end of a desktop session
// sends, often right after SIGTERM) end the program as closing the window
// does: the window unloads, saving its settings, and the event loop ends.
// A program started with SIGHUP ignored (nohup) keeps ignoring it.
void closeOnTerminationSignals(QWidget& window);

} // namespace varnek

#endif
