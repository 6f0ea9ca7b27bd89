#include <QApplication>

#include "app/CMainApp.h"
#include "qt/QtHost.h"
#include "qt/Translation.h"
#include "res/Resources.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kProgramName));
    InstallQtGerman();
    // Lets the desktop match the windows to quendrix.desktop and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("quendrix"));
    QtHost host;
    CMainApp app;
    return app.InitInstance(host);
}
