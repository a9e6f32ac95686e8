#include "TForm1.h"

#include "AboutTab.h"
#include "HelpTab.h"
#include "convert/TForm9.h"
#include "core/StoreSchema.h"
#include "distance/DistanceButtons.h"
#include "distance/DistanceTab.h"
#include "distance/DrivingTab.h"
#include "distance/TForm10.h"
#include "distance/TForm7.h"
#include "distance/TForm8.h"
#include "export/GridExporter.h"
#include "forward/ForwardTab.h"
#include "import/TForm5.h"
#include "import/TForm6.h"
#include "maps/MapImageButtons.h"
#include "maps/MapPageButtons.h"
#include "maps/TForm2.h"
#include "places/PlaceTab.h"
#include "places/TForm3.h"
#include "reverse/ReverseTab.h"
#include "service/ServiceSession.h"
#include "widgets/BatchPass.h"
#include "widgets/CentreHandOver.h"
#include "widgets/MessageBox.h"
#include "widgets/PassBar.h"
#include "widgets/ResultGrid.h"
#include "widgets/ResultGridPanel.h"
#include "widgets/TrayBehaviour.h"

#include <QAction>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>

TForm1::TForm1(const QString& appDir, QWidget* parent)
    : QMainWindow(parent)
    , m_dataDir(appDir)
    , m_store(std::make_unique<ResultStore>())
    , m_session(std::make_unique<ServiceSession>(m_dataDir))
    , m_context{m_dataDir, m_store.get(), m_session.get(), {}, &m_sortToggles, {}}
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(caption());
    resize(1280, 800);

    // The map folder must exist before any feature writes into it; a failure
    // shows later, when a map is saved.
    m_dataDir.ensureMapFolder();

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("sPageControl1"));
    setCentralWidget(m_tabs);

    // Answers and key counts are kept in the store, once it is open.
    m_session->attachStore(m_store.get());
    m_help = new HelpTab(m_dataDir, m_session.get());
    m_context.keyText = [help = m_help] { return help->keyText(); };
    m_context.storeReady = [this](QWidget* asking) { return storeReady(asking); };

    m_forward = new ForwardTab(m_context);
    m_tabs->addTab(m_forward, QStringLiteral("reviv"));
    m_reverse = new ReverseTab(m_context);
    m_tabs->addTab(m_reverse, QStringLiteral("反查经纬度"));
    m_place = new PlaceTab(m_context);
    m_tabs->addTab(m_place, QStringLiteral("周边查询"));
    m_distance = new DistanceTab(m_context);
    m_tabs->addTab(m_distance, QStringLiteral("地点测距"));
    m_driving = new DrivingTab(m_context);
    m_tabs->addTab(m_driving, QStringLiteral("行驶距离计算"));
    m_tabs->addTab(m_help, QStringLiteral("查询说明"));
    m_tabs->addTab(new AboutTab(m_dataDir, caption()), QStringLiteral("联系我们"));
    m_tabs->setCurrentIndex(0);

    // The spreadsheet extension travels from the save dialog to the timed export in sEdit4.
    m_exportState.extensionField = new QLineEdit(this);
    m_exportState.extensionField->setObjectName(QStringLiteral("sEdit4"));
    m_exportState.extensionField->hide();
    // The centre of a multi-point map travels from the chooser in Edit1 to Edit3.
    auto* centre = new CentreHandOver(this);
    auto* centreChooser = new TForm7(centre, this);
    for (ResultGridPanel* panel : gridPanels()) {
        new GridExporter(panel, &m_exportState);
        new MapImageButtons(panel, m_context, centreChooser, centre);
        new MapPageButtons(panel, m_context);
    }
    new GridExporter(m_driving->gridPanel(), &m_exportState);

    m_tray = new TrayBehaviour(this, this);

    deferredLoadTimer = new QTimer(this);
    deferredLoadTimer->setObjectName(QStringLiteral("Timer8"));
    deferredLoadTimer->setInterval(300);
    deferredLoadTimer->setSingleShot(true);
    connect(deferredLoadTimer, &QTimer::timeout, this, &TForm1::Timer8Timer);

    // The secondary windows, created hidden, in their order.
    auto* mapSettings = new TForm2(m_dataDir, m_session.get(), this);
    m_forward->gridPanel()->showOnClick(QStringLiteral("sSpeedButton24"), mapSettings);
    m_reverse->gridPanel()->showOnClick(QStringLiteral("sSpeedButton25"), mapSettings);
    m_place->gridPanel()->showOnClick(QStringLiteral("sSpeedButton47"), mapSettings);
    auto* columnSettings = new TForm3(this);
    columnSettings->setGrid(m_place->gridPanel()->grid());
    // "表格列" of the place grid's menu: the columns are chosen in TForm3.
    QAction* columnsItem = m_place->gridPanel()->columnsAction();
    columnsItem->setObjectName(QStringLiteral("N89"));
    connect(columnsItem, &QAction::triggered, this, [this, columnSettings] {
        ResultGrid* grid = m_place->gridPanel()->grid();
        grid->setEnabled(false);
        columnSettings->exec();
        grid->setEnabled(true);
    });
    // "周边查询" of the forward and reverse grids: the current row becomes the circle centre.
    for (ResultGridPanel* panel : {m_forward->gridPanel(), m_reverse->gridPanel()}) {
        panel->menu()->addSeparator();
        QAction* item = panel->menu()->addAction(QStringLiteral("周边查询"));
        if (panel == m_reverse->gridPanel())
            item->setObjectName(QStringLiteral("N93"));
        connect(item, &QAction::triggered, this, [this, panel] {
            m_tabs->setCurrentWidget(m_place);
            m_place->takeCentre(panel->viewModel(), panel->grid()->currentIndex().row());
        });
    }
    m_reverse->setImportWindow(new TForm5(m_context, m_reverse->inputs()->list(0), m_reverse->inputs()->list(1), this));
    m_forward->setImportWindow(new TForm6(m_context, m_forward->inputs()->list(0), m_forward->inputs()->list(1),
                                          m_forward->inputs()->list(2), this));
    m_distancePoints = new TForm8(m_context, this);
    auto* conversion = new TForm9(m_dataDir, m_session.get(), this);
    conversion->setReverseList(m_reverse->lines(), [reverse = m_reverse] { return reverse->latFirst(); });
    conversion->setKeyText(m_context.keyText);
    m_reverse->setConvertWindow(conversion);
    m_drivingPoints = new TForm10(m_context, this);
    new DistanceButtons(m_forward->gridPanel(),
                        {QStringLiteral("0"), QStringLiteral("sSpeedButton58"), QStringLiteral("两点距离测试"),
                         QStringLiteral("sSpeedButton79")},
                        m_distancePoints, m_drivingPoints);
    new DistanceButtons(
        m_reverse->gridPanel(),
        {QStringLiteral("1"), QStringLiteral("sSpeedButton59"), QString(), QStringLiteral("sSpeedButton80")},
        m_distancePoints, m_drivingPoints);
    connect(m_distancePoints, &DistancePointsWindow::rowsStored, m_distance->gridPanel(), &ResultGridPanel::openView);
    connect(m_drivingPoints, &DistancePointsWindow::rowsStored, m_driving->gridPanel(), &ResultGridPanel::openView);
    connect(m_distancePoints, &DistancePointsWindow::closed, this,
            [this] { showMeasured(m_distance->gridPanel(), m_distance); });
    connect(m_drivingPoints, &DistancePointsWindow::closed, this,
            [this] { showMeasured(m_driving->gridPanel(), m_driving); });
}

TForm1::~TForm1() = default;

void TForm1::showMeasured(ResultGridPanel* panel, QWidget* tab)
{
    m_tabs->setCurrentWidget(tab);
    panel->openView();
    raise();
    activateWindow();
}

QList<ResultGridPanel*> TForm1::gridPanels() const
{
    return {m_forward->gridPanel(), m_reverse->gridPanel(), m_place->gridPanel(), m_distance->gridPanel()};
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    FormShow();
}

void TForm1::FormShow()
{
    // Once per run: coming back from the tray or from minimised restores nothing again.
    if (m_firstShowDone)
        return;
    m_firstShowDone = true;
    m_forward->restoreOptions();
    m_tray->install();
    for (ResultGridPanel* panel : gridPanels()) {
        panel->restoreLayout();
        panel->syncColumnItems();
    }
    // The histories and the waiting lists live in their own files: they are
    // loaded whether or not the store opens, so nothing waiting is wiped.
    m_forward->loadHistory();
    m_reverse->loadHistory();
    m_place->loadHistory();
    if (const Outcome opened = openStore(); !opened) {
        MessageBox::information(this, caption(), storeFailureText(opened.failure()));
    } else {
        m_place->gridPanel()->openView();
        m_distance->gridPanel()->openView();
        m_driving->gridPanel()->openView();
    }
    deferredLoadTimer->start();
}

void TForm1::Timer8Timer()
{
    deferredLoadTimer->stop();
    if (m_startupDone)
        return;
    if (m_store->isOpen()) {
        m_forward->openView();
        m_reverse->openView();
    }
    const Outcome forward = m_forward->loadPendingLists();
    const Outcome reverse = m_reverse->loadPendingLists();
    MessageBox::failure(this, forward);
    MessageBox::failure(this, reverse);
    m_startupDone = true;
}

QString TForm1::storeFailureText(const Failure& failure)
{
    return QStringLiteral("数据库连接出错\n") + failure.message;
}

Outcome TForm1::openStore()
{
    const QString path = m_dataDir.file(QStringLiteral("db.dat"));
    if (StoreSchema::needsCreating(path)) {
        if (const Outcome made = StoreSchema::create(path); !made)
            return made;
        MessageBox::information(this, caption(), QStringLiteral("没有找到结果库，已新建空的结果库 %1").arg(path));
    }
    const Outcome opened = m_store->open(path);
    if (opened)
        m_session->flush(); // what the keys used today, as an earlier run stored it
    return opened;
}

bool TForm1::storeReady(QWidget* asking)
{
    if (m_store->isOpen())
        return true;
    // The user may have mended the file since the start: try once more.
    const Outcome opened = openStore();
    if (!opened) {
        MessageBox::warning(asking, caption(),
                            QStringLiteral("结果库无法使用，查询没有开始。\n") + storeFailureText(opened.failure()));
        return false;
    }
    for (ResultGridPanel* panel : gridPanels())
        panel->openView();
    m_driving->gridPanel()->openView();
    return true;
}

void TForm1::closeEvent(QCloseEvent* event)
{
    FormClose();
    QMainWindow::closeEvent(event);
}

void TForm1::FormClose()
{
    // A step still waiting for its reply is dropped, its item kept in its list:
    // nothing may be stored after the lists are written back below.
    m_forward->passBar()->pass()->abandon();
    m_reverse->passBar()->pass()->abandon();
    m_place->pass()->abandon();
    m_distancePoints->pass()->abandon();
    m_drivingPoints->pass()->abandon();
    m_session->flush();
    // The waiting lines matter most: when their files cannot be written the
    // user chooses between trying again and losing them. A list that was never
    // loaded (its file could not be read) is left alone: writing the empty
    // list would wipe the file.
    for (LookupTab* tab : std::initializer_list<LookupTab*>{m_forward, m_reverse}) {
        if (!tab->inputs()->isLoaded())
            continue;
        for (Outcome saved = tab->savePendingLists(); !saved; saved = tab->savePendingLists()) {
            const QString question =
                saved.failure().message + QStringLiteral("\n\n等待查询的行没有保存，仍然关闭会丢失它们。");
            if (MessageBox::ask(this, caption(), question, {QStringLiteral("重试"), QStringLiteral("仍然关闭")}) != 0)
                break;
        }
    }
    // Every other file is written even when one fails; the failures are said together.
    QStringList unsaved;
    const auto note = [&unsaved](const Outcome& outcome) {
        if (!outcome)
            unsaved.append(outcome.failure().message);
    };
    note(m_forward->saveCityText());
    m_tray->remove();
    if (m_forward->cityItemsChanged())
        note(m_forward->saveCityItems());
    for (ResultGridPanel* panel : gridPanels())
        note(panel->saveLayout());
    if (!unsaved.isEmpty())
        MessageBox::warning(this, caption(), QStringLiteral("以下设置没有保存：\n") + unsaved.join(QLatin1Char('\n')));
}

void TForm1::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        // Hidden from the event loop, after the window system has finished minimising.
        QTimer::singleShot(0, m_tray, &TrayBehaviour::windowMinimized);
    }
}
