#pragma once
// Small builders the configuration dialogs share.
#include <QSpinBox>
#include <QString>

template <typename T> T* named(T* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

inline QSpinBox* spin(const char* name, int lo, int hi) {
    auto* s = named(new QSpinBox, name);
    s->setRange(lo, hi);
    return s;
}

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <initializer_list>

// A form row of several widgets side by side.
inline void addRow(QFormLayout* form, QLabel* label, std::initializer_list<QWidget*> widgets) {
    auto* row = new QHBoxLayout;
    for (QWidget* w : widgets)
        row->addWidget(w);
    form->addRow(label, row);
}

// A reading period of 1 to 60 minutes or seconds: shown in seconds below one minute.
inline void setPeriod(QSpinBox* count, QRadioButton* min, QRadioButton* sec, int ms) {
    const bool seconds = ms < 60000;
    count->setValue(seconds ? ms / 1000 : ms / 60000);
    (seconds ? sec : min)->setChecked(true);
}
inline int periodMs(const QSpinBox* count, const QRadioButton* min) {
    return count->value() * (min->isChecked() ? 60000 : 1000);
}

#include <QTimeEdit>

// A time picker of hours and minutes.
inline QTimeEdit* timePicker(const char* name) {
    auto* t = named(new QTimeEdit, name);
    t->setDisplayFormat(QStringLiteral("HH:mm"));
    return t;
}
// A time cut to whole minutes.
inline QTime wholeMinutes(const QTime& t) {
    return QTime(t.hour(), t.minute());
}

#include <QButtonGroup>
#include <QGroupBox>

// A captioned group of radio buttons side by side, numbered from 0 in the button group.
inline QGroupBox* radioRow(const QString& caption, const char* name, QButtonGroup* group,
                           const QStringList& items) {
    auto* box = named(new QGroupBox(caption), name);
    auto* row = new QHBoxLayout(box);
    int i = 0;
    for (const QString& t : items) {
        auto* rb = new QRadioButton(t);
        group->addButton(rb, i++);
        row->addWidget(rb);
    }
    return box;
}

#include <QHeaderView>
#include <QTableWidget>

// A list of rows under captioned columns, the last one stretched.
inline QTableWidget* table(const char* name, const QStringList& headers) {
    auto* t = named(new QTableWidget(0, static_cast<int>(headers.size())), name);
    t->setHorizontalHeaderLabels(headers);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}
inline void setCell(QTableWidget* t, int row, int col, const QString& text, bool editable = true) {
    auto* item = new QTableWidgetItem(text);
    if (!editable) item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    t->setItem(row, col, item);
}
inline QString cell(const QTableWidget* t, int row, int col) {
    const QTableWidgetItem* i = t->item(row, col);
    return i ? i->text() : QString();
}

#include <QLineEdit>
#include <QToolButton>
#include <functional>

// The filter of the values files a board reads or writes.
inline QString ValuesFileFilter() {
    return QStringLiteral("Archivos de texto (*.txt);;Archivo de comas (*.csv)");
}

// A file-name box: the text field with a browse button ("...", named after the field with
// "Browse") beside it; choose gets the current name and gives the chosen one, empty when the
// operator cancelled.
inline QWidget* fileNameBox(QLineEdit* edit, std::function<QString(const QString& current)> choose) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(edit, 1);
    auto* browse = new QToolButton(box);
    browse->setObjectName(edit->objectName() + QStringLiteral("Browse"));
    browse->setText(QStringLiteral("..."));
    browse->setToolTip(QStringLiteral("Buscar archivo"));
    row->addWidget(browse);
    QObject::connect(browse, &QToolButton::clicked, edit, [edit, choose] {
        const QString chosen = choose(edit->text());
        if (!chosen.isEmpty()) edit->setText(chosen);
    });
    return box;
}
