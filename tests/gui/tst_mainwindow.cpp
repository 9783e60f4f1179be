#include "MAIN.h"

#include <QMdiArea>
#include <QtTest>

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void opensWithTitleAndCloses() {
        TfMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Quorvel-Pro"));
        QVERIFY(w.findChild<QMdiArea*>(QStringLiteral("mdiArea")));
        QVERIFY(w.close());
        QVERIFY(!w.isVisible());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
