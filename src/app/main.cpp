#include "MAIN.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel-Pro"));
    // --demo is accepted for the set-up command of the README; the virtual boards it will start
    // are not part of this program yet.
    TfMain w;
    w.show();
    return QApplication::exec();
}
