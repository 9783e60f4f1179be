#pragma once
#include <QString>
#include <functional>

class QWidget;

// What the program asks or tells the operator in a message box: a notice, a warning, a yes/no
// question. Every window and dialog asks through here, so a test answers them all in one place.
// The box's title is the dialog's own when parent is in a dialog, else the program's name.
namespace Prompter {

enum class Kind { Information, Warning, Question, WarningQuestion };

void Inform(QWidget* parent, const QString& text);
void Warn(QWidget* parent, const QString& text);
// true for "Yes"; asWarning shows the question with the warning sign.
bool Confirm(QWidget* parent, const QString& text, bool asWarning = false);

// Tests: every prompt goes to handler instead of a box, and a question takes its answer.
// An empty handler brings the boxes back.
using Handler = std::function<bool(Kind kind, const QString& text)>;
void SetHandlerForTests(Handler handler);

} // namespace Prompter
