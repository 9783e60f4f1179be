#pragma once
#include "SimHost.h"
#include "SimRunner.h"

#include <QFile>
#include <QMap>

// The demo's sample boards written into dir, each played by a virtual board of runner. The
// demo's fixed addresses and port may be in use by a running demo, so every board moves to
// subnet.N (N from 2) and a free port, in its board file too; their network modules listen on
// udpPort (0: none that a search reaches). Returns the boards by name, or an empty map with
// *error set.
inline QMap<QString, VirtualBoard*> StartDemoBoards(SimRunner& runner, const QString& dir,
                                                    const QString& subnet, QString* error,
                                                    quint16 udpPort = 0) {
    QMap<QString, VirtualBoard*> boards;
    const QList<SimBoardSpec> demo = SimHost::WriteDemo(dir, error);
    int n = 2;
    for (SimBoardSpec s : demo) {
        const QString oldIp = s.address.toString();
        s.address = QHostAddress(subnet + u'.' + QString::number(n++));
        s.port = 0;
        s.udpPort = udpPort;
        VirtualBoard* b = runner.add(s);
        if (!b) {
            *error = runner.error;
            return {};
        }
        boards.insert(s.name, b);
        QFile f(dir + u'/' + s.name + QStringLiteral(".qvb"));
        if (!f.open(QIODevice::ReadOnly)) {
            *error = f.errorString();
            return {};
        }
        QByteArray text = f.readAll();
        f.close();
        text.replace("ipa=" + oldIp.toLatin1() + "\r\nippuerto=10001",
                     "ipa=" + s.address.toString().toLatin1() +
                         "\r\nippuerto=" + QByteArray::number(b->spec().port));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size()) {
            *error = f.errorString();
            return {};
        }
    }
    return boards;
}

// The journal entries of one board from entry `from` on.
inline QList<QJsonObject> JournalOf(SimRunner& runner, const QString& board, qsizetype from) {
    QList<QJsonObject> out;
    const QList<QJsonObject> all = runner.journal();
    for (qsizetype i = from; i < all.size(); ++i)
        if (all[i][QStringLiteral("board")].toString() == board) out << all[i];
    return out;
}
