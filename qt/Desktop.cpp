// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/Desktop.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QUrl>

int Desktop::Run(QDialog& window, bool modal) {
    if (modal) return window.exec();  // a nested loop; the window is application-modal
    // exec() would make it application-modal: a plain window and a local loop instead.
    window.setWindowModality(Qt::NonModal);
    QEventLoop loop;
    QObject::connect(&window, &QDialog::finished, &loop, &QEventLoop::quit);
    window.show();
    window.raise();
    window.activateWindow();
    loop.exec();
    return window.result();
}

bool Desktop::OpenUrl(const QUrl& url) {
    // Detached, so it outlives us and leaves no zombie.
    if (url.isLocalFile() && QProcess::startDetached(opener, {url.toLocalFile()}, QDir::homePath())) return true;
    return QDesktopServices::openUrl(url);
}
