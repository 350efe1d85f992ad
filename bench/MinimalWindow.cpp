// The yardstick: the smallest Qt Widgets program that shows a window.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setObjectName(QStringLiteral("MinimalWindow"));
    window.resize(453, 188);
    window.show();
    return app.exec();
}
