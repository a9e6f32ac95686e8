#include "TForm1.h"

#include "MessageBox.h"
#include "convert/TForm9.h"
#include "distance/TForm10.h"
#include "distance/TForm7.h"
#include "distance/TForm8.h"
#include "forward/ForwardTab.h"
#include "import/TForm5.h"
#include "import/TForm6.h"
#include "maps/TForm2.h"
#include "places/TForm3.h"
#include "reverse/ReverseTab.h"
#include "service/HelpTab.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>

TForm1::TForm1(const QString& appDir, QWidget* parent)
    : QMainWindow(parent)
    , m_dataDir(appDir)
    , m_store(std::make_unique<ResultStore>())
    , m_context{m_dataDir, m_store.get(), {}}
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

    m_help = new HelpTab(m_dataDir);
    m_context.keyText = [help = m_help] { return help->keyText(); };

    m_forward = new ForwardTab(m_context);
    m_tabs->addTab(m_forward, QStringLiteral("reviv"));
    m_reverse = new ReverseTab(m_context);
    m_tabs->addTab(m_reverse, QStringLiteral("反查经纬度"));
    for (const char* title : {"周边查询", "地点测距", "行驶距离计算"}) {
        auto* page = new QWidget;
        m_tabs->addTab(page, QString::fromUtf8(title));
    }
    m_tabs->addTab(m_help, QStringLiteral("查询说明"));
    m_tabs->setCurrentIndex(0);

    Timer8 = new QTimer(this);
    Timer8->setObjectName(QStringLiteral("Timer8"));
    Timer8->setInterval(300);
    Timer8->setSingleShot(true);
    connect(Timer8, &QTimer::timeout, this, &TForm1::Timer8Timer);

    // The secondary windows, created hidden, in their order.
    new TForm2(this);
    new TForm3(this);
    m_reverse->setImportWindow(new TForm5(this));
    m_forward->setImportWindow(new TForm6(this));
    new TForm7(this);
    new TForm8(this);
    new TForm9(this);
    new TForm10(this);
}

TForm1::~TForm1() = default;

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    FormShow();
}

void TForm1::FormShow()
{
    if (m_startupDone)
        return;
    m_forward->restoreOptions();

    if (!m_store->open(m_dataDir.file(QStringLiteral("db.dat")))) {
        // Nothing else is loaded; the next show tries again.
        MessageBox::information(this, caption(), QStringLiteral("数据库连接出错"));
        return;
    }
    m_forward->loadHistory();
    m_reverse->loadHistory();
    Timer8->start();
}

void TForm1::Timer8Timer()
{
    Timer8->stop();
    if (m_startupDone)
        return;
    m_forward->openView();
    m_reverse->openView();
    if (m_forward->loadPendingLists())
        m_reverse->loadPendingList();
    m_startupDone = true;
}

void TForm1::closeEvent(QCloseEvent* event)
{
    FormClose();
    QMainWindow::closeEvent(event);
}

void TForm1::FormClose()
{
    m_forward->saveCityText();
    m_forward->saveCityItems();
    // The waiting lists are written back only when they were loaded: after a
    // start-up that could not open the store they are empty, and saving them
    // would wipe the files.
    if (m_startupDone && m_forward->savePendingLists())
        m_reverse->savePendingList();
}
