#pragma once
#include <QString>
#include <functional>

class QWidget;

// The program's general error display: an error that a command does not handle ends that
// command and its text is shown in a message box; the program goes on. Tests replace the box.
namespace ErrorDisplay {
void Show(QWidget* parent, const QString& message);
void SetHandlerForTests(std::function<void(const QString&)> handler);
} // namespace ErrorDisplay
