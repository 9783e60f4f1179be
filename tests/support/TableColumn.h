#pragma once
// The texts of one column of a table widget, top to bottom.
#include <QStringList>
#include <QTableWidget>

inline QStringList column(const QTableWidget* t, int col) {
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r)
        out << (t->item(r, col) ? t->item(r, col)->text() : QString());
    return out;
}
