#include "desktop/main_window.h"
#include "desktop/termination_signals.h"
#include "desktop/unload_at_exit.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(VARNEK_VERSION));
    varnek::Varnek window;
    varnek::closeOnTerminationSignals(window);
    varnek::unloadAtExit(window);
    window.show();
    return application.exec();
}
