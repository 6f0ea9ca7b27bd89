// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick of the start-up benchmark: the least a Qt Widgets program
// does to show one message box, the same box the program shows first.
#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // the program's start-up warning, so both lay out the same text
    QMessageBox box(QMessageBox::Warning, QStringLiteral("<<< !!! WICHTIGER HINWEIS !!! >>>"),
                    QStringLiteral("<<< !!! ACHTUNG !!! >>>\n\nDie Benutzung des Programms geschieht auf eigene "
                                   "Gefahr\n\nIch übernehme keine Haftung für Schäden die durch dieses Programm "
                                   "entstehen\nmfg Ambrost"),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.show();
    return app.exec();
}
