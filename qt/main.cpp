#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/CMainApp.h"
#include "qt/QtHost.h"
#include "res/Resources.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kProgramName));
    // Qt's own texts (file dialog, context menus) in German, when Debian's
    // qt6-translations-l10n is installed; the boxes set theirs themselves.
    QTranslator qtGerman;
    if (qtGerman.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtGerman);
    // Lets the desktop match the windows to quendrix.desktop and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("quendrix"));
    QtHost host;
    CMainApp app;
    return app.InitInstance(host);
}
