/*
 * Shows message boxes, or routes every prompt to one handler that a test installs. With a handler
 * set, no box appears, and the handler's return value is the answer to a question.
 */
#include "gui/app/Prompter.h"

#include <QDialog>
#include <QMessageBox>

namespace {
// A function-local static, so the handler exists before first use and is shared by every prompt.
Prompter::Handler& handler() {
    static Prompter::Handler h;
    return h;
}

// A null parent, or a parent whose top window is not a dialog, gets the program's name as the
// title.
QString titleFor(QWidget* parent) {
    QWidget* top = parent ? parent->window() : nullptr;
    return qobject_cast<QDialog*>(top) ? top->windowTitle() : QStringLiteral("Quorvel-Pro");
}
} // namespace

namespace Prompter {

void Inform(QWidget* parent, const QString& text) {
    if (handler()) {
        handler()(Kind::Information, text);
        return;
    }
    QMessageBox::information(parent, titleFor(parent), text);
}

void Warn(QWidget* parent, const QString& text) {
    if (handler()) {
        handler()(Kind::Warning, text);
        return;
    }
    QMessageBox::warning(parent, titleFor(parent), text);
}

bool Confirm(QWidget* parent, const QString& text, bool asWarning) {
    // A warning question reaches the handler as WarningQuestion, so a test can tell it from a
    // plain question.
    if (handler()) return handler()(asWarning ? Kind::WarningQuestion : Kind::Question, text);
    const auto buttons = QMessageBox::Yes | QMessageBox::No;
    const auto answer = asWarning ? QMessageBox::warning(parent, titleFor(parent), text, buttons)
                                  : QMessageBox::question(parent, titleFor(parent), text, buttons);
    return answer == QMessageBox::Yes;
}

void SetHandlerForTests(Handler h) {
    handler() = std::move(h);
}

} // namespace Prompter
