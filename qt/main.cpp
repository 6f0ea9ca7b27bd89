#include <QApplication>
#include <clocale>

#include "app/CMainApp.h"
#include "qt/QtHost.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    // The core writes and reads numbers with printf and strtod: point, not comma.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Quendrix"));
    QtHost host;
    CMainApp app;
    return app.InitInstance(host);
}
