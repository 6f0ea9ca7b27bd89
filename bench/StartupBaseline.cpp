// The yardstick of the start-up benchmark: the least a Qt Widgets program
// does to show one message box.
#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Hinweis"),
                    QStringLiteral("Ein Fenster, so schnell Qt es zeigen kann."), QMessageBox::Ok);
    box.show();
    return app.exec();
}
