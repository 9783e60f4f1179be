#pragma once
// Commands of the main window and its board windows run one after the other, as an operator
// would click them: for end-to-end tests and unattended demonstrations. A step is
// "Board:objectName" (the board window named by its file's base name is activated first) or
// ":objectName" for the main window alone; "Board:objectName=value" types a value into a field of
// that window (a field whose change sends, sends); "device:MAC" selects a device in the network lists;
// "set:objectName=value" fills a field of the next dialog that opens, which is then accepted
// with its "bAceptar" button. Each step waits until the send, search or assignment it started
// has ended. Error messages are printed instead of shown in boxes; the program then exits, with
// 0 when no step reported an error.
#include <QObject>
#include <QStringList>

class BoardHost;

class Automation : public QObject {
public:
    Automation(BoardHost& host, const QStringList& steps);
    void Start();

private:
    void next();
    void report(const QString& line);
    bool selectDevice(const QString& mac);
    void fillDialog();
    BoardHost& m_main;
    QStringList m_steps;
    int m_index = 0;
    int m_errors = 0;
    QList<std::pair<QString, QString>> m_fields; // for the next dialog
    class QTimer* m_filler;
    class QTimer* m_watchdog;
};
