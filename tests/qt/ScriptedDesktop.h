// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A user in front of the Qt host's real boxes and file dialogs: each window
// runs in the host's own loop and is answered from a script once it shows.
#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <string>
#include <vector>

#include "qt/Desktop.h"

class ScriptedDesktop : public Desktop {
public:
    struct SeenBox {
        QWidget* parent;
        std::string text, caption;
        bool modal;
    };
    std::vector<SeenBox> boxes;
    std::vector<QUrl> opened;
    bool openSucceeds = true;
    // Answers a box once it shows; by default its default button.
    std::function<void(QMessageBox&)> answerBox = [](QMessageBox& box) { box.defaultButton()->click(); };
    // Answers a file dialog once it shows; by default cancel.
    std::function<void(QFileDialog&)> answerFile = [](QFileDialog& fd) { fd.reject(); };
    int answerDelayMs = 0;

    int Run(QDialog& window, bool modal) override {
        if (auto* box = qobject_cast<QMessageBox*>(&window)) {
            boxes.push_back({box->parentWidget(), box->text().toStdString(), box->windowTitle().toStdString(), modal});
            QTimer::singleShot(answerDelayMs, box, [this, box] { answerBox(*box); });
        } else if (auto* fd = qobject_cast<QFileDialog*>(&window)) {
            QTimer::singleShot(answerDelayMs, fd, [this, fd] { answerFile(*fd); });
        }
        return Desktop::Run(window, modal);
    }
    bool OpenUrl(const QUrl& url) override {
        opened.push_back(url);
        return openSucceeds;
    }

    // The user types a name into the file dialog and presses its accept button.
    static void TypeAndAccept(QFileDialog& fd, const QString& name) {
        auto* edit = fd.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (edit) edit->setText(name);
        static_cast<QDialog&>(fd).accept();  // QFileDialog::accept, by the public base
    }
};
