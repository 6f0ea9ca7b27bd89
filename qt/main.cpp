#include <QApplication>
#include <clocale>

#include "app/CMainApp.h"
#include "qt/QtHost.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    // The core writes and reads numbers with printf and strtod: point, not comma.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Quendrix"));
    // Lets the desktop match the windows to quendrix.desktop and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("quendrix"));
    QtHost host;
    CMainApp app;
    return app.InitInstance(host);
}
