#pragma once

// The main window in the notification area: an icon with the tip
// "双击显示主界面"; minimising hides the window and its taskbar entry, leaving
// only the icon; a left click or a double click on the icon brings the window
// back and raises it (many trays report only the click); other clicks do
// nothing, and the icon has no menu. Where the desktop has
// no notification area, minimising stays an ordinary minimise, so the window
// can never be lost; and since a desktop's notification area may start after
// the program (a session that starts its programs before its panel), the
// program keeps looking for one and puts the icon in place when it appears.

#include <QObject>
#include <QSystemTrayIcon>

class QTimer;
class QWidget;

class TrayBehaviour : public QObject
{
    Q_OBJECT

public:
    explicit TrayBehaviour(QWidget* window, QObject* parent = nullptr);

    // Puts the icon in place (first show); false when there is no notification
    // area yet, in which case the icon follows as soon as one appears.
    bool install();
    // Takes it away (close), and stops looking for a notification area.
    void remove();
    // Looking for a notification area that is not there yet.
    bool isWaitingForTray() const;
    bool isInstalled() const { return m_icon != nullptr; }
    QSystemTrayIcon* icon() const { return m_icon; }

    // Test support: decide whether a notification area exists.
    void setTrayAvailable(bool available) { m_forcedAvailable = available ? 1 : 0; }

    // The window was minimised: hide it to the icon (when there is one).
    void windowMinimized();
    // The icon was clicked.
    void iconActivated(QSystemTrayIcon::ActivationReason reason);

    static QString tip() { return QStringLiteral("双击显示主界面"); }

    // How often a missing notification area is looked for.
    static constexpr int TrayLookMs = 1000;

private:
    bool trayAvailable() const;
    void lookForTray();

    QWidget* m_window;
    QSystemTrayIcon* m_icon = nullptr;
    QTimer* m_trayLook = nullptr;
    int m_forcedAvailable = -1;
};
