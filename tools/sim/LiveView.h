#pragma once
#include <QWidget>

class SimHost;

// Draws every virtual board as an LED panel: clock digits, text lines in their colours, numeric
// fields, goal/actual, counters, crono-timer, semaphore light and LED rows.
class LiveView : public QWidget {
    Q_OBJECT
public:
    explicit LiveView(SimHost* host, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    SimHost* m_host;
};

// The same as text: one block of lines per board, for a terminal.
QString StateTable(SimHost* host);
