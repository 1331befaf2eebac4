#ifndef VARNEK_ABOUT_SKIP_TASKBAR_H
#define VARNEK_ABOUT_SKIP_TASKBAR_H

class QWidget;

namespace varnek {

// Asks the window manager and the taskbars to give `window` no taskbar
// button of its own. Taskbars leave out a dialog only while its owner has a
// button; with the owner hidden in the tray they would list the dialog, so
// the dialog says so itself. Call it before the window is first shown. On a
// desktop other than X11 it does nothing.
void skipTaskbar(QWidget* window);

} // namespace varnek

#endif
