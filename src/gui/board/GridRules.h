#pragma once
#include <QChar>
#include <QString>

// The typing and tidying rules of the value cells of the numeric and goal/actual grids. text is
// the cell's text as the masked editor holds it: the typed characters, then blanks up to the
// mask's length.
namespace GridRules {

// "!" and digits + 1 times "c": any characters, at most digits + 1 of them.
QString EditMask(int digits);
// The editor text in its masked form.
QString Masked(const QString& editorText, int digits);

bool NumCharAllowed(const QString& maskedText, QChar ch);
bool MACharAllowed(const QString& maskedText, QChar ch);

// Trailing blanks removed; a lone "-" becomes empty.
QString Tidy(const QString& text);

} // namespace GridRules
