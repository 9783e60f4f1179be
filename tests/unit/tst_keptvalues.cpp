// What a board was last given, kept on disk: the file round trip, and the writer that keeps a
// burst off the caller's thread (newest state wins, Flush means on disk, errors are said).
#include "core/board/KeptValues.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QMutex>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

class TestKeptValues : public QObject {
    Q_OBJECT
private slots:
    void roundTrip() {
        QTemporaryDir dir;
        KeptValues k;
        k.texts = {{u"Linea 1"_s, u"b"_s}, {u"Año"_s}};
        k.values = {u"12"_s, QString(), u"7.5"_s};
        k.goals = {u"100"_s, u"87"_s};
        k.ledLines = {u"Turno A"_s};
        k.ledSize = 16;
        k.light = 2;
        const QString path = KeptValuesFile::PathFor(dir.path(), u"Linea"_s, u".typed"_s);
        QCOMPARE(path, dir.filePath(u".quorvel-state/Linea.typed.json"_s));
        QVERIFY(!KeptValuesFile::Write(path, k.toJson()));
        bool unreadable = true;
        const auto back = KeptValuesFile::Read(path, &unreadable);
        QVERIFY(back && !unreadable);
        QVERIFY(KeptValues::fromJson(*back) == k);
        // Written again and again (the spare file trades places with the kept one): always the
        // newest state whole, a shorter one with nothing of a longer one behind it.
        for (const QStringList& values :
             {QStringList(40, u"123456"_s), QStringList{u"1"_s}, QStringList{u"2"_s}}) {
            k.values = values;
            QVERIFY(!KeptValuesFile::Write(path, k.toJson()));
            const auto again = KeptValuesFile::Read(path, &unreadable);
            QVERIFY(again && !unreadable);
            QCOMPARE(KeptValues::fromJson(*again).values, values);
        }
        // A folder where the file goes: said, and the folder stays where it is.
        const QString taken = KeptValuesFile::PathFor(dir.path(), u"Carpeta"_s);
        QVERIFY(!KeptValuesFile::Write(KeptValuesFile::PathFor(dir.path(), u"Otra"_s), k.toJson()));
        QVERIFY(!KeptValuesFile::Write(KeptValuesFile::PathFor(dir.path(), u"Otra"_s), k.toJson()));
        QVERIFY(QDir().mkpath(taken));
        QVERIFY(
            QFile::copy(KeptValuesFile::PathFor(dir.path(), u"Otra"_s) + u".spare"_s, taken + u".spare"_s));
        QVERIFY(KeptValuesFile::Write(taken, k.toJson()));
        QVERIFY(QFileInfo(taken).isDir());
        // A torn file is said, not taken for an empty state.
        QFile torn(path);
        QVERIFY(torn.open(QIODevice::WriteOnly) && torn.write("{\"texts\": [[") > 0);
        torn.close();
        QVERIFY(!KeptValuesFile::Read(path, &unreadable));
        QVERIFY(unreadable);
        QVERIFY(!KeptValuesFile::Read(dir.filePath(u"none.json"_s), &unreadable) && !unreadable);
    }

    void writerKeepsTheNewest() {
        QTemporaryDir dir;
        QMutex lock;
        QStringList errors;
        {
            KeptValuesWriter writer([&](const QString& path, const QString&) {
                QMutexLocker hold(&lock);
                errors << path;
            });
            for (int round = 0; round < 200; ++round)
                for (int b = 0; b < 20; ++b)
                    writer.Keep(KeptValuesFile::PathFor(dir.path(), u"B%1"_s.arg(b)),
                                QJsonObject{{u"values"_s, QJsonArray{QString::number(round)}}});
            writer.Flush();
            for (int b = 0; b < 20; ++b) {
                const auto state = KeptValuesFile::Read(KeptValuesFile::PathFor(dir.path(), u"B%1"_s.arg(b)));
                QVERIFY(state);
                QCOMPARE(KeptValues::fromJson(*state).values, QStringList{u"199"_s});
            }
            // A file that cannot be written (a plain file stands where its folder goes) is said.
            QFile block(dir.filePath(u"blocked"_s));
            QVERIFY(block.open(QIODevice::WriteOnly));
            block.close();
            writer.Keep(dir.filePath(u"blocked/.quorvel-state/X.json"_s), QJsonObject{});
            writer.Keep(KeptValuesFile::PathFor(dir.path(), u"Last"_s), QJsonObject{{u"light"_s, 1}});
        } // the writer's end writes what was still waiting
        QVERIFY(KeptValuesFile::Read(KeptValuesFile::PathFor(dir.path(), u"Last"_s)));
        QCOMPARE(errors, QStringList{dir.filePath(u"blocked/.quorvel-state/X.json"_s)});
    }

    // A state given as values is made into its JSON by the writer, with the members beside it;
    // one given to a writer that has long been idle is written without anybody flushing.
    void writerWakesForValues() {
        QTemporaryDir dir;
        KeptValuesWriter writer(nullptr);
        const QString path = KeptValuesFile::PathFor(dir.path(), u"Linea"_s);
        KeptValues k;
        k.values = {u"7"_s, u"8"_s};
        k.light = 3;
        writer.Keep(path, k, QJsonObject{{u"shows"_s, QJsonObject{{u"light"_s, u"green"_s}}}});
        QTRY_VERIFY(KeptValuesFile::Read(path).has_value());
        const QJsonObject state = *KeptValuesFile::Read(path);
        QVERIFY(KeptValues::fromJson(state) == k);
        QCOMPARE(state.value(u"shows"_s).toObject().value(u"light"_s).toString(), u"green"_s);
        QTest::qWait(300); // asleep again
        k.values = {u"9"_s};
        writer.Keep(path, k);
        QTRY_COMPARE(KeptValues::fromJson(KeptValuesFile::Read(path).value_or(QJsonObject())).values,
                     QStringList{u"9"_s});
    }

    // A burst of more boards than the process may hold files open: every one is written.
    void batchPastTheOpenFileLimit() {
        QTemporaryDir dir;
        QList<std::pair<QString, QJsonObject>> states;
        for (int b = 0; b < 300; ++b) {
            const QString path = KeptValuesFile::PathFor(dir.path(), u"B%1"_s.arg(b));
            QVERIFY(!KeptValuesFile::Write(path, QJsonObject{{u"values"_s, QJsonArray{u"0"_s}}}));
            states.append({path, QJsonObject{{u"values"_s, QJsonArray{u"1"_s}}}});
        }
        rlimit before{};
        QVERIFY(getrlimit(RLIMIT_NOFILE, &before) == 0);
        rlimit low = before;
        low.rlim_cur = 128;
        QVERIFY(setrlimit(RLIMIT_NOFILE, &low) == 0);
        const QHash<QString, QString> errors = KeptValuesFile::WriteAll(states);
        QVERIFY(setrlimit(RLIMIT_NOFILE, &before) == 0);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.values().value(0)));
        for (const auto& [path, state] : states)
            QCOMPARE(KeptValues::fromJson(KeptValuesFile::Read(path).value_or(QJsonObject())).values,
                     QStringList{u"1"_s});
    }

    // A state's ticket is said durable only once the file holds that state (or a newer one);
    // Hurry has what waits written without the gathering.
    void durableSaysWhenOnDisk() {
        QTemporaryDir dir;
        const QString path = KeptValuesFile::PathFor(dir.path(), u"Linea"_s);
        QMutex lock;
        QList<std::pair<quint64, QStringList>> said; // each report, with what the file held then
        KeptValuesWriter writer(nullptr, [&](quint64 upTo) {
            const auto state = KeptValuesFile::Read(path);
            QMutexLocker hold(&lock);
            said.append({upTo, KeptValues::fromJson(state.value_or(QJsonObject())).values});
        });
        KeptValues k;
        k.values = {u"1"_s};
        const quint64 first = writer.Keep(path, k);
        k.values = {u"2"_s};
        const quint64 second = writer.Keep(path, k);
        QVERIFY(second > first);
        QVERIFY(writer.Durable() < first);
        writer.Hurry();
        QTRY_VERIFY([&] {
            QMutexLocker hold(&lock);
            return !said.isEmpty() && said.last().first >= second;
        }());
        QMutexLocker hold(&lock);
        for (const auto& [upTo, values] : said)
            if (upTo >= second) QCOMPARE(values, QStringList{u"2"_s});
        QVERIFY(writer.Durable() >= second);
    }
};

QTEST_GUILESS_MAIN(TestKeptValues)
#include "tst_keptvalues.moc"
