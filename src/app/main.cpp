#include "MAIN.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel-Pro"));
    TfMain w;
    w.show();
    return QApplication::exec();
}
