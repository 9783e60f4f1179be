/*
 * Draws the start-up window. It is a fixed 383 by 280 borderless splash, centred on the primary
 * screen's free area and painted with a near-black to dark red vertical gradient. The bold name is
 * drawn twice, first as an offset shadow and then in light letters.
 */
#include "gui/app/SplashScreen.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

SplashScreen::SplashScreen(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("fSplash"));
    setFixedSize(383, 280);
    // With no primary screen the window is not moved and stays where Qt first places it.
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void SplashScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(20, 20, 20));
    g.setColorAt(1, QColor(70, 0, 0));
    p.fillRect(rect(), g);
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(35);
    p.setFont(f);
    // The text box leaves out the bottom 40 pixels, so the centred name sits above the window's
    // middle.
    const QRect r = rect().adjusted(0, 0, 0, -40);
    // Light letters over a dark shadow: readable on the dark red.
    p.setPen(QColor(0, 0, 0, 160));
    p.drawText(r.translated(3, 3), Qt::AlignCenter, QStringLiteral("Quorvel Pro"));
    p.setPen(QColor(240, 240, 240));
    p.drawText(r, Qt::AlignCenter, QStringLiteral("Quorvel Pro"));
}
