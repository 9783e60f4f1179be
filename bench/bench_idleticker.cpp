// The floor under the event-loop stall figures: a program that does nothing but run the same
// 1 ms precise timer as the other benchmarks, for SECONDS (default 60). Its longest gap is what
// the machine's scheduling alone costs a thread that is always ready.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const qint64 seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
    QElapsedTimer since, all;
    qint64 worst = 0;
    int over20 = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, &app, [&] {
        const qint64 gap = since.restart();
        worst = qMax(worst, gap);
        over20 += gap > 20 ? 1 : 0;
        if (all.elapsed() >= seconds * 1000) {
            std::printf("idle 1 ms timer, %lld s: longest gap %lld ms, gaps over 20 ms: %d\n",
                        static_cast<long long>(seconds), static_cast<long long>(worst), over20);
            app.quit();
        }
    });
    since.start();
    all.start();
    ticker.start(1);
    return QCoreApplication::exec();
}
