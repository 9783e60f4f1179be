/*
 * Decides, character by character, what the masked editor of a numeric or goal/actual value cell
 * accepts, and tidies the text it leaves behind. Every check works on the masked text, which is
 * always the mask's full length, so a blank marks an untyped position.
 */
#include "gui/board/GridRules.h"

namespace GridRules {

namespace {
bool isNumChar(QChar ch) {
    return ch == u'-' || ch == u'.' || (ch >= u'0' && ch <= u'9');
}
// The field is full: its second-to-last position is taken and no "." or "-" gives one more.
bool full(const QString& t) {
    // Example with 3 digits: the masked text has 4 positions, "12  " is not full, and "123 " is
    // full. A "." or "-" in the text lets one more character in.
    return !t.isEmpty() && t.size() >= 2 && t[t.size() - 2] != u' ' && !t.contains(u'.') && !t.contains(u'-');
}
bool emptyField(const QString& t) {
    return t.isEmpty() || t.startsWith(u' ');
}
} // namespace

QString EditMask(int digits) {
    // Example: 3 digits gives "!cccc", room for three digits plus one sign or point.
    return u'!' + QString(qMax(0, digits) + 1, u'c');
}

QString Masked(const QString& editorText, int digits) {
    return editorText.leftJustified(qMax(0, digits) + 1, u' ');
}

bool NumCharAllowed(const QString& t, QChar ch) {
    if (!isNumChar(ch)) return false;
    if ((ch == u'.' && t.contains(u'.')) || (ch == u'-' && t.contains(u'-'))) return false;
    if (full(t)) return false;
    // A point may not start a value, and a minus may only start one.
    if (ch == u'.' && emptyField(t)) return false;
    if (ch == u'-' && !emptyField(t)) return false;
    return true;
}

bool MACharAllowed(const QString& t, QChar ch) {
    if (!isNumChar(ch)) return false;
    if (ch == u'.' && t.contains(u'.')) return false;
    // Unlike the numeric rule, only a "." lifts the fullness limit here.
    if (!t.isEmpty() && t.size() >= 2 && t[t.size() - 2] != u' ' && !t.contains(u'.')) return false;
    if (ch == u'.' && emptyField(t)) return false;
    return true;
}

QString Tidy(const QString& text) {
    QString t = text;
    while (t.endsWith(u' '))
        t.chop(1);
    // A lone "-" carries no digits, so it counts as no value.
    return t == u"-" ? QString() : t;
}

} // namespace GridRules
