// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the Qt host leaves to the desktop and its user: waiting until a box or
// file dialog is closed, and opening a document with the program the desktop
// has for it. Tests put a scripted user in front of the real loops.
#include <QString>

class QDialog;
class QUrl;

class Desktop {
public:
    virtual ~Desktop() = default;
    // Shows window and returns its result once the user has closed it; timers
    // keep firing meanwhile. modal: nothing else can be used (an owned box or
    // dialog); otherwise every other window stays usable.
    virtual int Run(QDialog& window, bool modal);
    // Starts the desktop's opener detached, in the user's home folder rather
    // than wherever we were started; without one, Qt's own way.
    virtual bool OpenUrl(const QUrl& url);

    QString opener = QStringLiteral("xdg-open");
};
