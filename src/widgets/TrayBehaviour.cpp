#include "TrayBehaviour.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace {
// The program's icon: a map pin.
QIcon appIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(220, 50, 47));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(7, 2, 18, 18));
    const QPointF tail[] = {{9, 15}, {23, 15}, {16, 30}};
    p.drawPolygon(tail, 3);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(12, 7, 8, 8));
    return QIcon(pixmap);
}
} // namespace

TrayBehaviour::TrayBehaviour(QWidget* window, QObject* parent)
    : QObject(parent)
    , m_window(window)
{
    if (m_window->windowIcon().isNull())
        m_window->setWindowIcon(appIcon());
}

bool TrayBehaviour::trayAvailable() const
{
    return m_forcedAvailable >= 0 ? m_forcedAvailable == 1 : QSystemTrayIcon::isSystemTrayAvailable();
}

bool TrayBehaviour::install()
{
    if (m_icon)
        return true;
    if (!trayAvailable()) {
        // Neither Qt nor the desktop says when a notification area starts
        // (the X selection owner and the D-Bus watcher differ by desktop):
        // the program asks now and then, which costs next to nothing.
        if (!m_trayLook) {
            m_trayLook = new QTimer(this);
            m_trayLook->setInterval(TrayLookMs);
            connect(m_trayLook, &QTimer::timeout, this, &TrayBehaviour::lookForTray);
        }
        m_trayLook->start();
        return false;
    }
    if (m_trayLook)
        m_trayLook->stop();
    // QSystemTrayIcon puts itself back when the desktop's notification area restarts.
    m_icon = new QSystemTrayIcon(m_window->windowIcon(), this);
    m_icon->setToolTip(tip());
    connect(m_icon, &QSystemTrayIcon::activated, this, &TrayBehaviour::iconActivated);
    m_icon->show();
    return true;
}

bool TrayBehaviour::isWaitingForTray() const
{
    return m_trayLook && m_trayLook->isActive();
}

void TrayBehaviour::lookForTray()
{
    if (trayAvailable())
        install();
}

void TrayBehaviour::remove()
{
    if (m_trayLook)
        m_trayLook->stop();
    if (!m_icon)
        return;
    m_icon->hide();
    m_icon->deleteLater();
    m_icon = nullptr;
}

void TrayBehaviour::windowMinimized()
{
    if (!m_icon)
        return; // no notification area: an ordinary minimise
    m_window->hide();
}

void TrayBehaviour::iconActivated(QSystemTrayIcon::ActivationReason reason)
{
    // Qt's D-Bus tray (the notification area of most Linux desktops) and the
    // XEmbed tray report a click as Trigger; some trays never send DoubleClick.
    if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick)
        return;
    m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}
