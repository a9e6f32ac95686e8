#pragma once

// The main window "reviv V6.16-Zentrova版": the six working tabs, the secondary
// windows, and the three sequences that tie the data folder to the window —
// the first show (settings, the result store, the histories), the deferred load
// 300 ms later (result views, waiting lists) and the close (saving them back).

#include "core/DataDir.h"
#include "core/ResultStore.h"
#include "export/ExportState.h"
#include "widgets/AppContext.h"
#include "widgets/SortToggles.h"

#include <QMainWindow>

#include <memory>

class DistanceTab;
class DrivingTab;
class ForwardTab;
class HelpTab;
class PlaceTab;
class ResultGridPanel;
class ReverseTab;
class ServiceSession;
class TrayBehaviour;
class QTabWidget;
class QTimer;
class SecondaryWindow;
class TForm8;
class TForm10;

class TForm1 : public QMainWindow
{
    Q_OBJECT

public:
    // `appDir` is the folder of the program; its "db" sub-folder is the data folder.
    explicit TForm1(const QString& appDir, QWidget* parent = nullptr);
    ~TForm1() override;

    static QString caption() { return QStringLiteral("reviv V6.16-Zentrova版"); }

    const DataDir& dataDir() const { return m_dataDir; }
    ServiceSession* session() const { return m_session.get(); }
    ResultStore* store() const { return m_store.get(); }
    ForwardTab* forwardTab() const { return m_forward; }
    ReverseTab* reverseTab() const { return m_reverse; }
    PlaceTab* placeTab() const { return m_place; }
    DistanceTab* distanceTab() const { return m_distance; }
    DrivingTab* drivingTab() const { return m_driving; }
    TForm8* distancePoints() const { return m_distancePoints; }
    TForm10* drivingPoints() const { return m_drivingPoints; }
    TrayBehaviour* tray() const { return m_tray; }
    // The four grids with menus and layout files, in their order.
    QList<ResultGridPanel*> gridPanels() const;
    HelpTab* helpTab() const { return m_help; }
    QTabWidget* tabs() const { return m_tabs; }
    bool startupDone() const { return m_startupDone; }

    void FormShow();
    void Timer8Timer();
    void FormClose();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Opens db/db.dat, made fresh from the built-in tables when it is missing or empty.
    Outcome openStore();
    bool storeReady(QWidget* asking);
    static QString storeFailureText(const Failure& failure);
    // A distance window closed: its tab comes forward with the new rows.
    void showMeasured(ResultGridPanel* panel, QWidget* tab);

    DataDir m_dataDir;
    std::unique_ptr<ResultStore> m_store;
    // The settings, pace, signer and network clients of every request the window sends.
    std::unique_ptr<ServiceSession> m_session;
    SortToggles m_sortToggles;
    ExportState m_exportState;
    AppContext m_context;
    QTabWidget* m_tabs = nullptr;
    ForwardTab* m_forward = nullptr;
    ReverseTab* m_reverse = nullptr;
    PlaceTab* m_place = nullptr;
    DistanceTab* m_distance = nullptr;
    DrivingTab* m_driving = nullptr;
    TForm8* m_distancePoints = nullptr;
    TForm10* m_drivingPoints = nullptr;
    TrayBehaviour* m_tray = nullptr;
    HelpTab* m_help = nullptr;
    QTimer* deferredLoadTimer = nullptr; // Timer8
    bool m_firstShowDone = false;
    bool m_startupDone = false;
};
