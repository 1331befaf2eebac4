#include "calculator/main_window.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    varnek::Varnek window;
    window.show();
    return application.exec();
}
