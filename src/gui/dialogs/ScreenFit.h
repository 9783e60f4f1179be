#pragma once
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

// A dialog whose content scrolls when the screen cannot show it whole (a small screen, a large
// scale factor), its buttons kept in view below: the content goes into the layout this returns,
// the buttons into outer. When shown, the dialog takes the size its content asks for, as far as
// the screen's free area allows.
class ScreenFit : public QObject {
public:
    static QVBoxLayout* ScrollingContent(QDialog* dialog, QVBoxLayout* outer) {
        auto* area = new QScrollArea(dialog);
        area->setObjectName(QStringLiteral("scrollContent"));
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        auto* content = new QWidget;
        area->setWidget(content);
        outer->addWidget(area, 1);
        dialog->installEventFilter(new ScreenFit(dialog, area));
        return new QVBoxLayout(content);
    }
    // Only the screen's bound, for a dialog that scrolls on its own.
    static void Bound(QDialog* dialog) { dialog->installEventFilter(new ScreenFit(dialog, nullptr)); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == m_dialog && e->type() == QEvent::Show) fit();
        return false;
    }

private:
    ScreenFit(QDialog* dialog, QScrollArea* area) : QObject(dialog), m_dialog(dialog), m_area(area) {}

    void fit() {
        const QScreen* screen = m_dialog->screen();
        if (!screen) return;
        // The window frame and title bar take some of the free area too.
        const QSize room = screen->availableGeometry().size() - QSize(16, 48);
        QSize want = m_dialog->size();
        if (m_area && m_area->widget()) {
            const QSize content = m_area->widget()->sizeHint();
            const QSize around = m_dialog->sizeHint() - m_area->sizeHint();
            want =
                want.expandedTo(content + around + QSize(m_area->verticalScrollBar()->sizeHint().width(), 0));
        }
        m_dialog->setMaximumSize(room.expandedTo(QSize(200, 200)));
        m_dialog->resize(want.boundedTo(room));
    }

    QDialog* m_dialog;
    QScrollArea* m_area;
};
