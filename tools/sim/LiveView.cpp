/*
 * Paints the state of every board of a SimHost as panels in a two-column grid, and writes the same
 * lines as plain text for a terminal. boardLines turns one board's state object into pairs of text
 * and colour name. Both paintEvent and StateTable read the boards through it, so the widget and
 * the text show the same lines in the same order. The widget reads the state again on each paint.
 */
#include "LiveView.h"

#include "SimHost.h"

#include <QJsonArray>
#include <QPainter>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
// Turns a colour name from the state into a pen colour; any name other than green, orange or
// amber, an empty one included, draws red.
QColor ledColor(const QString& name) {
    if (name == "green"_L1) return QColor(60, 255, 60);
    if (name == "orange"_L1 || name == "amber"_L1) return QColor(255, 170, 0);
    return QColor(255, 40, 40);
}

// The lines a board shows, each with its colour.
QList<std::pair<QString, QString>> boardLines(const QJsonObject& st) {
    // Sections come out in a fixed order: clocks, text lines, fields, goals, counters, crono,
    // semaphore, LED rows, LED board. Within each section QJsonObject iterates keys in sorted
    // string order, so address "10" is listed before "2".
    QList<std::pair<QString, QString>> out;
    const QJsonObject clocks = st[u"clocks"_s].toObject();
    for (auto it = clocks.begin(); it != clocks.end(); ++it)
        out.append({u"%1 [%2]"_s.arg(it.value()[u"now"_s].toString(), it.key()), u"red"_s});
    const QJsonObject lines = st[u"lines"_s].toObject();
    for (auto it = lines.begin(); it != lines.end(); ++it)
        out.append({it.value()[u"text"_s].toString(), it.value()[u"color"_s].toString()});
    const QJsonObject fields = st[u"fields"_s].toObject();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const QJsonObject f = it.value()[u"fields"_s].toObject();
        // A field whose decoded frame carries cells shows them in place of its value, and a field
        // without a colour is drawn red.
        const QString text = f.contains(u"cells"_s) ? f[u"cells"_s].toString() : f[u"value"_s].toString();
        out.append({u"[%1] %2"_s.arg(it.key(), text), f[u"color"_s].toString(u"red"_s)});
    }
    const QJsonObject goals = st[u"goals"_s].toObject();
    // simplified collapses the padding in the digit string into single spaces; the two numbers are
    // the amber and green thresholds in percent.
    for (auto it = goals.begin(); it != goals.end(); ++it)
        out.append({u"Meta/Actual %1  (%2%/%3%)"_s.arg(it.value()[u"digits"_s].toString().simplified())
                        .arg(it.value()[u"amber"_s].toInt())
                        .arg(it.value()[u"green"_s].toInt()),
                    u"amber"_s});
    const QJsonObject counters = st[u"counters"_s].toObject();
    for (auto it = counters.begin(); it != counters.end(); ++it) {
        const QJsonObject c = it.value().toObject();
        QString text = u"%1 dias"_s.arg(c[u"value"_s].toInteger());
        if (c.contains(u"record"_s)) text += u"  record %1"_s.arg(c[u"record"_s].toInt());
        if (c.contains(u"time"_s)) text += u"  a las %1"_s.arg(c[u"time"_s].toString());
        out.append({text, u"green"_s});
    }
    if (st.contains(u"crono"_s)) {
        const QJsonObject c = st[u"crono"_s].toObject();
        out.append({u"Crono %1 %2"_s.arg(c[u"start"_s].toString(),
                                         c[u"regressive"_s].toBool() ? u"regresivo"_s : u"progresivo"_s),
                    c[u"color"_s].toString()});
    }
    // The light name is both the text and the colour, so a name ledColor does not know draws red.
    if (st.contains(u"semaphore"_s))
        out.append({u"Semaforo: %1"_s.arg(st[u"semaphore"_s].toString()), st[u"semaphore"_s].toString()});
    const QJsonObject rows = st[u"ledRows"_s].toObject();
    for (auto it = rows.begin(); it != rows.end(); ++it)
        out.append({u"%1 | %2  (brillo %3)"_s
                        .arg(it.value()[u"line1"_s].toString(), it.value()[u"line2"_s].toString())
                        .arg(it.value()[u"level"_s].toInt()),
                    u"red"_s});
    for (const QJsonValue& l : st[u"ledBoard"_s][u"lines"_s].toArray())
        out.append({l[u"text"_s].toString(), u"red"_s});
    return out;
}
} // namespace

LiveView::LiveView(SimHost* host, QWidget* parent) : QWidget(parent), m_host(host) {
    setWindowTitle(u"varadex-sim"_s);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(25, 25, 25));
    setPalette(p);
    // state() works out each clock's current time when it is called, so repainting once a second
    // is what makes the drawn clocks advance between frames.
    connect(host, &SimHost::changed, this, qOverload<>(&QWidget::update));
    auto* tick = new QTimer(this); // the clocks run on
    connect(tick, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    tick->start(1000);
}

QSize LiveView::sizeHint() const {
    // Two boards per row at 160 pixels each: 3 boards give (3 + 1) / 2 = 2 rows, 320 pixels; no
    // boards give zero height.
    return {760, 160 * ((int(m_host->boards().size()) + 1) / 2)};
}

void LiveView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int cols = 2, w = width() / cols - 12, h = 150;
    QFont title = font();
    title.setBold(true);
    QFont led(u"DejaVu Sans Mono"_s, 11, QFont::Bold);
    int i = 0;
    for (VirtualBoard* b : m_host->boards()) {
        // Board i goes to column i % 2 and row i / 2.
        const QRect r(8 + (i % cols) * (w + 12), 8 + (i / cols) * (h + 10), w, h);
        p.fillRect(r, Qt::black);
        p.setPen(QColor(90, 90, 90));
        p.drawRect(r);
        p.setFont(title);
        p.setPen(Qt::lightGray);
        p.drawText(r.adjusted(8, 4, -8, 0), Qt::AlignLeft | Qt::AlignTop,
                   u"%1  %2:%3"_s.arg(b->spec().name, b->spec().address.toString()).arg(b->spec().port));
        p.setFont(led);
        int y = r.top() + 26;
        for (const auto& [text, color] : boardLines(b->state())) {
            // Lines that do not fit are dropped. The first line starts at top + 26, lines are 19
            // apart, and the cut is at top + 133 for a 150-high panel. That gives six lines; a
            // seventh would start at top + 140.
            if (y > r.bottom() - 16) break;
            p.setPen(ledColor(color));
            p.drawText(QRect(r.left() + 10, y, r.width() - 20, 18), Qt::AlignLeft | Qt::AlignVCenter, text);
            y += 19;
        }
        ++i;
    }
}

// Lists the same lines as the panels, indented four spaces under a name and address heading,
// without their colours.
QString StateTable(SimHost* host) {
    QString out;
    for (VirtualBoard* b : host->boards()) {
        out += u"%1 (%2:%3)\n"_s.arg(b->spec().name, b->spec().address.toString()).arg(b->spec().port);
        for (const auto& [text, color] : boardLines(b->state()))
            out += u"    %1\n"_s.arg(text);
    }
    return out;
}
