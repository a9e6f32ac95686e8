/*
 * A window that gathers coordinate lines from files or the reverse-lookup list, converts them to
 * BD-09 with ListConversion and shows each result beside its source line. From there the results
 * can be saved or sent to the reverse list. m_lines and m_results are two string models kept at
 * the same row count, so row i of one always pairs with row i of the other. While service answers
 * arrive, pointDone fills one row at a time, and finished rebuilds the whole result list. The
 * start button doubles as stop; setBusy disables the other controls while a run is under way, and
 * the handlers also check isRunning.
 */
#include "TForm9.h"

#include "ConvertRequest.h"
#include "PointFile.h"
#include "core/TextListModel.h"
#include "export/GridFileExport.h"
#include "export/SpreadsheetWriter.h"
#include "service/MapServiceClient.h"
#include "service/ServiceSession.h"
#include "widgets/FileDialog.h"
#include "widgets/MessageBox.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStringListModel>
#include <QVBoxLayout>

namespace {

QPushButton* button(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QListView* listView(const char* name, QStringListModel* model, QWidget* parent)
{
    auto* view = new QListView(parent);
    view->setObjectName(QLatin1String(name));
    view->setModel(model);
    view->setUniformItemSizes(true); // a list of a million points scrolls at once
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return view;
}

// The columns of a saved result.
ExportSheet resultSheet()
{
    // The four columns match, in order, the cells built in sSpeedButton3Click: the source line,
    // the longitude, the latitude and the note.
    ExportSheet sheet;
    sheet.gridName = QStringLiteral("经纬度转换");
    sheet.footer = false;
    sheet.columns = {{QStringLiteral("source"), QStringLiteral("原经纬度"), 160},
                     {QStringLiteral("lng"), QStringLiteral("百度经度"), 100},
                     {QStringLiteral("lat"), QStringLiteral("百度纬度"), 100},
                     {QStringLiteral("note"), QStringLiteral("说明"), 160}};
    return sheet;
}

} // namespace

// The conversion is a child of the window, so it is deleted with it. It is given no clock, so it
// uses the system's.
TForm9::TForm9(const DataDir& dataDir, ServiceSession* session, QWidget* parent)
    : SecondaryWindow(QStringLiteral("TForm9"), QStringLiteral("经纬度转换"), parent)
    , m_dataDir(dataDir)
    , m_session(session)
    , m_conversion(new ListConversion(this))
{
    resize(720, 520);

    sRadioButton1 = new QRadioButton(QStringLiteral("真实经纬度转百度"), this);
    sRadioButton1->setObjectName(QStringLiteral("sRadioButton1"));
    sRadioButton1->setChecked(true);
    sRadioButton2 = new QRadioButton(QStringLiteral("google经纬度转百度"), this);
    sRadioButton2->setObjectName(QStringLiteral("sRadioButton2"));
    sComboBox1 = new QComboBox(this);
    sComboBox1->setObjectName(QStringLiteral("sComboBox1"));
    // Index 0 is the service and index 1 is offline; sSpeedButton2Click reads index 1 as Offline.
    sComboBox1->addItems({QStringLiteral("通过服务转换"), QStringLiteral("离线公式转换")});
    sComboBox1->setToolTip(QStringLiteral("离线公式转换不需要密钥和网络，也不占用配额"));

    auto* top = new QHBoxLayout;
    top->addWidget(sRadioButton1);
    top->addWidget(sRadioButton2);
    top->addStretch();
    top->addWidget(new QLabel(QStringLiteral("转换方式："), this));
    top->addWidget(sComboBox1);

    m_lines = new QStringListModel(this);
    m_results = new QStringListModel(this);
    sListBox1 = listView("sListBox1", m_lines, this);
    sListBox2 = listView("sListBox2", m_results, this);
    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("待转换的经纬度"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("百度经纬度"), this), 0, 1);
    lists->addWidget(sListBox1, 1, 0);
    lists->addWidget(sListBox2, 1, 1);
    // A point and its result stay side by side: the lists scroll and select together.
    connect(sListBox1->verticalScrollBar(), &QScrollBar::valueChanged, sListBox2->verticalScrollBar(),
            &QScrollBar::setValue);
    // Linking both directions does not loop, because setValue with an unchanged value emits no
    // valueChanged.
    connect(sListBox2->verticalScrollBar(), &QScrollBar::valueChanged, sListBox1->verticalScrollBar(),
            &QScrollBar::setValue);
    // The row check keeps a row that exists in only one list from being selected in the other.
    const auto follow = [](QListView* from, QListView* to) {
        connect(from->selectionModel(), &QItemSelectionModel::currentRowChanged, to, [to](const QModelIndex& current) {
            if (current.row() < to->model()->rowCount())
                to->setCurrentIndex(to->model()->index(current.row(), 0));
        });
    };
    follow(sListBox1, sListBox2);
    follow(sListBox2, sListBox1);

    sSpeedButton1 = button("sSpeedButton1", QStringLiteral("载入经纬度"), this);
    sSpeedButton6 = button("sSpeedButton6", QStringLiteral("载入反查列表"), this);
    sSpeedButton2 = button("sSpeedButton2", QStringLiteral("开始转换"), this);
    sSpeedButton3 = button("sSpeedButton3", QStringLiteral("保存结果"), this);
    sSpeedButton4 = button("sSpeedButton4", QStringLiteral("送到反查"), this);
    sSpeedButton5 = button("sSpeedButton5", QStringLiteral("清空"), this);
    sSpeedButton4->setToolTip(QStringLiteral("把转换好的经纬度加到反查经纬度的列表"));
    sLabel1 = new QLabel(this);
    sLabel1->setObjectName(QStringLiteral("sLabel1"));
    sGauge1 = new QProgressBar(this);
    sGauge1->setObjectName(QStringLiteral("sGauge1"));
    // The range is 0 to 100 because the bar is fed m_progress.percent().
    sGauge1->setRange(0, 100);
    sGauge1->setMaximumWidth(140);
    // Stays hidden until showCount finds results to report.
    sGauge1->hide();
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {sSpeedButton1, sSpeedButton6, sSpeedButton2, sSpeedButton3, sSpeedButton4, sSpeedButton5})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(sGauge1);
    buttons->addWidget(sLabel1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);

    connect(sSpeedButton1, &QPushButton::clicked, this, &TForm9::sSpeedButton1Click);
    connect(sSpeedButton2, &QPushButton::clicked, this, &TForm9::sSpeedButton2Click);
    connect(sSpeedButton3, &QPushButton::clicked, this, &TForm9::sSpeedButton3Click);
    connect(sSpeedButton4, &QPushButton::clicked, this, &TForm9::sSpeedButton4Click);
    connect(sSpeedButton5, &QPushButton::clicked, this, &TForm9::sSpeedButton5Click);
    connect(sSpeedButton6, &QPushButton::clicked, this, &TForm9::sSpeedButton6Click);

    // Fills the one row that was answered. The second argument is the rows minus the items already
    // counted minus this one, so 10 rows with 3 counted give 6.
    connect(m_conversion, &ListConversion::pointDone, this, [this](int index) {
        const ConvertedPoint& result = m_conversion->results().at(index);
        m_results->setData(m_results->index(index), result.text(latFirst()));
        m_progress.itemDone(result.state != ConvertedPoint::State::Converted,
                            m_lines->rowCount() - m_progress.done() - 1, m_clock.elapsed());
    });
    // The signal's numbers are ignored; showCount reads the current state itself.
    connect(m_conversion, &ListConversion::progress, this, [this] { showCount(); });
    connect(m_conversion, &ListConversion::finished, this, &TForm9::conversionFinished);
    connect(m_conversion->engine(), &PassEngine::changed, this, &TForm9::showState);
    showCount();
}

// Both parts are optional. Without the latFirst function, lines are read longitude first.
void TForm9::setReverseList(TextListModel* list, std::function<bool()> latFirst)
{
    m_reverseList = list;
    m_latFirst = std::move(latFirst);
}

void TForm9::setKeyText(std::function<QString()> keyText)
{
    m_keyText = std::move(keyText);
}

bool TForm9::latFirst() const
{
    // False whenever no function was given.
    return m_latFirst && m_latFirst();
}

int TForm9::sourceCode() const
{
    // Only the second radio button selects the other-maps source; every other case sends the
    // receiver code.
    return sRadioButton2->isChecked() ? ConvertRequest::FromOtherMaps : ConvertRequest::FromReceiver;
}

void TForm9::setLines(const QStringList& lines)
{
    // Results reset to blanks of the same length, so the two lists stay row for row.
    m_lines->setStringList(lines);
    m_results->setStringList(QStringList(lines.size(), QString()));
    showCount();
}

void TForm9::sSpeedButton1Click()
{
    // An empty path means the dialog was cancelled.
    const QString path = FileDialog::getOpenFileName(this, QStringLiteral("载入经纬度"), PointFile::filter());
    if (path.isEmpty())
        return;
    QStringList lines;
    QString error;
    if (!PointFile::read(path, latFirst(), &lines, &error)) {
        MessageBox::failure(this, Failure{FailureKind::FileRead, QStringLiteral("无法读取 ") + path + "：" + error});
        return;
    }
    // The new points are appended to the lines already loaded, and setLines blanks every result.
    setLines(m_lines->stringList() + lines);
}

void TForm9::sSpeedButton6Click()
{
    // Nothing happens until setReverseList has provided a list.
    if (m_reverseList)
        setLines(m_lines->stringList() + m_reverseList->toStringList());
}

void TForm9::sSpeedButton2Click()
{
    // While a conversion runs, the same button stops it instead of starting one.
    if (m_conversion->isRunning()) {
        m_conversion->stop();
        return;
    }
    const ServiceEndpoint service = m_session->endpoint();
    const QString baseUrl = service.baseUrl;
    // Any earlier fixed-point request held in m_fixedRequest is aborted before a new one replaces
    // it. The reply callback does nothing.
    if (m_lines->rowCount() == 0) {
        // No list: the service is asked about its fixed point, and whatever
        // happens, nothing changes.
        if (m_fixedRequest)
            m_fixedRequest->abort();
        m_fixedRequest = MapServiceClient::getBytes(
            *m_session, ConvertRequest::url(baseUrl, sourceCode(), ConvertRequest::fixedX(), ConvertRequest::fixedY()),
            ConvertRequest::TimeoutMs, this, [](const ServiceReply&) {}, MapServiceClient::formContentType());
        return;
    }
    ListConversion::Settings settings;
    settings.method = sComboBox1->currentIndex() == 1 ? ConvertMethod::Offline : ConvertMethod::Service;
    settings.serviceSource = sourceCode();
    settings.session = m_session;
    settings.service = service;
    settings.latFirst = latFirst();
    // The key comes from the session given the typed key text, or given an empty string when no
    // text provider was set.
    settings.key = m_session->key(m_keyText ? m_keyText() : QString());
    // Blanked before the run, so old results never stand beside the new lines.
    m_results->setStringList(QStringList(m_lines->rowCount(), QString()));
    m_clock.start();
    m_progress.start(m_lines->rowCount(), 0);
    // Controls are disabled before the run starts, so the list and options cannot change under it.
    setBusy(true);
    m_conversion->start(m_lines->stringList(), settings);
}

// An offline run emits no pointDone, so m_progress has counted nothing yet. With 500 lines and 2
// non-points, done is 0, more is 500 and the failures added are 2. After a stopped service run the
// counts already agree, so nothing is added.
void TForm9::conversionFinished(bool)
{
    // Offline, the whole list ended at once.
    if (m_progress.done() < m_conversion->converted() + m_conversion->failed()) {
        const qint64 more = m_conversion->converted() + m_conversion->failed() - m_progress.done();
        m_progress.itemsDone(more, m_conversion->failed() - m_progress.failures(), 0, m_clock.elapsed());
    }
    // Rebuilding the whole list also fills the rows an offline run never reported one by one.
    showResults();
    setBusy(false);
    showCount();
}

void TForm9::showResults()
{
    QStringList texts;
    texts.reserve(m_conversion->results().size());
    // The order is read once, so every row is written the same way.
    const bool order = latFirst();
    for (const ConvertedPoint& p : m_conversion->results())
        texts.append(p.text(order));
    m_results->setStringList(texts);
}

void TForm9::showState()
{
    // The caption shows the conversion's state; the click asks the conversion, never the caption.
    switch (m_conversion->engine()->state()) {
    case PassEngine::State::Idle:
    case PassEngine::State::Finished:
        sSpeedButton2->setText(QStringLiteral("开始转换"));
        break;
    case PassEngine::State::Running:
    case PassEngine::State::Pausing:
        sSpeedButton2->setText(QStringLiteral("停止转换"));
        break;
    case PassEngine::State::Stopping:
        sSpeedButton2->setText(QStringLiteral("正在停止...."));
        break;
    }
}

void TForm9::setBusy(bool busy)
{
    // The start button is not in the list, so it stays usable as the stop button.
    for (QWidget* w : std::initializer_list<QWidget*>{sSpeedButton1, sSpeedButton3, sSpeedButton4, sSpeedButton5,
                                                      sSpeedButton6, sComboBox1, sRadioButton1, sRadioButton2})
        w->setEnabled(!busy);
}

void TForm9::showCount()
{
    const int total = m_lines->rowCount();
    // Before the first run and after a clear there are no results, so only the line count is
    // shown.
    if (m_conversion->results().isEmpty()) {
        sLabel1->setText(QStringLiteral("共 %1 个点").arg(total));
        sGauge1->hide();
        return;
    }
    QString text = m_progress.text();
    // Said once for the run, with the count where it ends.
    if (const int outside = m_conversion->outsideChina(); outside > 0 && !m_conversion->isRunning())
        text += QStringLiteral(" · %1 个点在中国范围外，未加国内偏移").arg(outside);
    sLabel1->setText(text);
    sGauge1->setValue(m_progress.percent());
    sGauge1->show();
}

void TForm9::sSpeedButton3Click()
{
    const QVector<ConvertedPoint>& results = m_conversion->results();
    // Saving is ignored when there are no results or a run is still going.
    if (results.isEmpty() || m_conversion->isRunning())
        return;
    const QStringList filters = {QStringLiteral("CSV格式(*.csv)"), QStringLiteral("纯文本(*.txt)"),
                                 QStringLiteral("Microsoft Excel 2007/2010(*.xlsx)")};
    QString path = FileDialog::getSaveFileName(this, QStringLiteral("保存结果"), filters, &m_saveFilter,
                                               QStringLiteral("转换结果"));
    if (path.isEmpty())
        return;
    // m_saveFilter is used as a 1-based position in filters, so 3 gives xlsx; any value outside 1
    // to 3 falls back to csv.
    const QString suffix = QStringList{QStringLiteral("csv"), QStringLiteral("txt"), QStringLiteral("xlsx")}.value(
        m_saveFilter - 1, QStringLiteral("csv"));
    // The comparison ignores case, so "OUT.CSV" keeps its name, while "out" becomes "out.csv".
    if (QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) != 0)
        path += QLatin1Char('.') + suffix;

    // sources.value(i) gives an empty cell if the line list is shorter than the results.
    const QStringList sources = m_lines->stringList();
    // Only converted rows get coordinates, and every row keeps its note. Rows are numbered from 1,
    // and writing stops as soon as the sink refuses a row.
    const ExportRowFeed rows = [&](const ExportRowSink& sink) -> Outcome {
        for (int i = 0; i < results.size(); ++i) {
            const ConvertedPoint& p = results.at(i);
            const bool done = p.state == ConvertedPoint::State::Converted;
            const QStringList cells = {sources.value(i), done ? CoordTransform::text(p.point.lng) : QString(),
                                       done ? CoordTransform::text(p.point.lat) : QString(), p.note};
            if (!sink(i + 1, cells))
                break;
        }
        return {};
    };
    Outcome written;
    if (suffix == QLatin1String("xlsx"))
        written = SpreadsheetWriter::writeXlsx(path, resultSheet(), rows, results.size(), {});
    else
        written = GridFileExport::writeFile(
            path, suffix == QLatin1String("csv") ? ExportFormat::Csv : ExportFormat::Text, resultSheet(), rows, false);
    MessageBox::failure(this, written);
}

void TForm9::sSpeedButton4Click()
{
    // Only converted points are sent, in list order, written in the same order the lines are read.
    if (!m_reverseList || m_conversion->isRunning())
        return;
    const bool order = latFirst();
    int sent = 0;
    for (const ConvertedPoint& p : m_conversion->results()) {
        if (p.state != ConvertedPoint::State::Converted)
            continue;
        m_reverseList->append(p.text(order));
        ++sent;
    }
    // The label keeps this message until the next showCount replaces it.
    sLabel1->setText(QStringLiteral("已送到反查列表 %1 个点").arg(sent));
}

void TForm9::sSpeedButton5Click()
{
    if (m_conversion->isRunning())
        return;
    // The conversion's results are cleared first, so the following showCount sees none and shows
    // only the count of 0.
    m_conversion->clear();
    setLines({});
}

void TForm9::closeEvent(QCloseEvent* event)
{
    // Stopping before the window closes means no further point or batch is requested.
    m_conversion->stop();
    SecondaryWindow::closeEvent(event);
}
