// Time from creating the main window to its first exposure (the start-up window's fixed 1000 ms
// not counted), and the resident memory with 1 and with 20 board windows open.
#include "gui/app/MainWindow.h"
#include "gui/board/BoardWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <cstdio>

namespace {
// The VmRSS line reads like "VmRSS:   123456 kB". mid(6) and trimmed give "123456 kB", and the
// first space-separated token gives 123456 (kB). The result is -1 when the file cannot be opened
// or has no such line.
long residentKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}
} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QFile board(dir.filePath(QStringLiteral("Tablero.qvb")));
    board.open(QIODevice::WriteOnly);
    // A minimal board file in the temporary directory; the same file is opened for all 20 board
    // windows.
    board.write("[VARADEX]\r\nElem=7\r\nElemEL=135\r\n[ALFA]\r\nNumLineas=8\r\n[NUMENT]\r\nNumCampos="
                "12\r\nNumRen=4\r\n"
                "NumCol=3\r\n[CONT]\r\nMultiDSA=3\r\n");
    board.close();

    QElapsedTimer t;
    t.start();
    MainWindow main;
    main.show();
    // startMs is taken only after the wait for exposure. If the wait gives up, the time is still
    // printed, marked "(not exposed)".
    const bool exposed = QTest::qWaitForWindowExposed(&main);
    const qint64 startMs = t.elapsed();

    main.OpenBoards({board.fileName()});
    // processEvents lets the new windows do their pending work before memory is read.
    QApplication::processEvents();
    const long one = residentKb();
    QStringList more;
    for (int i = 0; i < 19; ++i)
        more << board.fileName();
    main.OpenBoards(more);
    QApplication::processEvents();
    const long twenty = residentKb();

    std::printf("Desktop program (%s)\n", qPrintable(QGuiApplication::platformName()));
    std::printf("  main window created and exposed: %lld ms%s (goal: under 300 ms)\n",
                static_cast<long long>(startMs), exposed ? "" : " (not exposed)");
    std::printf("  resident memory, 1 board window: %.1f MB; 20 board windows: %.1f MB\n", one / 1024.0,
                twenty / 1024.0);
    // For example, one=102400 kB and twenty=143360 kB give 40960 / 1024 / 19 ≈ 2.11 MB per
    // additional window.
    std::printf("  per additional board window: %.2f MB (goal: under 3 MB)\n", (twenty - one) / 1024.0 / 19);
    return 0;
}
