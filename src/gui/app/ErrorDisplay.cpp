#include "gui/app/ErrorDisplay.h"

#include <QMessageBox>

namespace {
std::function<void(const QString&)>& handler() {
    static std::function<void(const QString&)> h;
    return h;
}
} // namespace

namespace ErrorDisplay {

void Show(QWidget* parent, const QString& message) {
    if (handler()) {
        handler()(message);
        return;
    }
    // Not exec(): the box must not stop the timers and the link reports behind it.
    auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Quorvel-Pro"), message,
                                QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void SetHandlerForTests(std::function<void(const QString&)> h) {
    handler() = std::move(h);
}

} // namespace ErrorDisplay
