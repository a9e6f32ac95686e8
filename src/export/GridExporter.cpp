/*
 * Adds a result panel's export buttons and menu items and runs their exports. exportClick asks for
 * a file and format, then either writes at once, through writeFile or exportGis, or stores the
 * spreadsheet extension and starts a timer. That timer clicks a hidden button, which runs
 * spreadsheetClick once the dialog is gone. Flat files and workbooks are written by a RowJob that
 * calls writeChunk from the event loop with the progress panel shown, and the file is closed when
 * the job finishes. ExportState carries the chosen name, filter index and extension between the
 * dialog and the later write, and copySelection fills the clipboard.
 */
#include "GridExporter.h"

#include "ExportState.h"
#include "GisExport.h"
#include "GridExportSource.h"
#include "GridFileExport.h"
#include "SpreadsheetWriter.h"
#include "core/Failure.h"
#include "core/FileName.h"
#include "core/Gbk.h"
#include "core/RowJob.h"
#include "core/StoreViewModel.h"
#include "widgets/FileDialog.h"
#include "widgets/MessageBox.h"
#include "widgets/ProgressPanel.h"
#include "widgets/ResultGrid.h"
#include "widgets/ResultGridPanel.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <optional>

namespace {
// When spreadsheet is set, the workbook path runs and format is not used. When gis is set, the GIS
// writer runs and format is not used either.
struct FormatChoice
{
    bool spreadsheet;
    ExportFormat format;
    QString extension;
    std::optional<GisFormat> gis = std::nullopt;
};

// Filter index -> what is written (1 xls, 2 xlsx, 3 csv, 4 htm, 5 rtf, 6 txt, 7 geojson, 8 kml).
std::optional<FormatChoice> formatOf(int filterIndex)
{
    // Filter indexes start at 1. Any other index gives nothing, and exportClick then returns
    // without writing.
    switch (filterIndex) {
    case 1:
        return FormatChoice{true, ExportFormat::Csv, QStringLiteral("xls")};
    case 2:
        return FormatChoice{true, ExportFormat::Csv, QStringLiteral("xlsx")};
    case 3:
        return FormatChoice{false, ExportFormat::Csv, QStringLiteral("csv")};
    case 4:
        return FormatChoice{false, ExportFormat::Html, QStringLiteral("html")};
    case 5:
        return FormatChoice{false, ExportFormat::Rtf, QStringLiteral("rtf")};
    case 6:
        return FormatChoice{false, ExportFormat::Text, QStringLiteral("txt")};
    case 7:
        return FormatChoice{false, ExportFormat::Text, QStringLiteral("geojson"), GisFormat::GeoJson};
    case 8:
        return FormatChoice{false, ExportFormat::Text, QStringLiteral("kml"), GisFormat::Kml};
    default:
        return std::nullopt;
    }
}
} // namespace

// For each described export, the constructor creates a visible button, a hidden compatibility
// button, a 100 ms single-shot timer that clicks the hidden button, and a menu item. m_descs,
// m_buttons, m_spreadsheetButtons and m_timers therefore share the index i.
GridExporter::GridExporter(ResultGridPanel* panel, ExportState* state)
    : QObject(panel)
    , m_panel(panel)
    , m_state(state)
{
    const GridExportButtons exports = ExportButtons::of(panel->description().name);
    m_descs = exports.buttons;
    QHBoxLayout* strip = panel->strip();
    int at = 2; // after "删除" and "清空"
    QMenu* menu = panel->menu();
    QMenu* exportMenu = nullptr;
    // A submenu is created only when the description asks for one. Otherwise the items go straight
    // into the panel menu at the export anchor.
    if (menu && exports.submenu) {
        exportMenu = new QMenu(QStringLiteral("导出"), menu);
        menu->insertMenu(panel->exportItemsAnchor(), exportMenu);
    }
    for (int i = 0; i < m_descs.size(); ++i) {
        const ExportButtonDescription& desc = m_descs.at(i);
        auto* button = new QPushButton(desc.caption, panel);
        button->setObjectName(desc.button);
        button->setToolTip(desc.hint);
        strip->insertWidget(at++, button);
        connect(button, &QAbstractButton::clicked, this, [this, i] { exportClick(i); });
        m_buttons.append(button);

        auto* hidden = new QPushButton(desc.compatCaption, panel);
        hidden->setObjectName(desc.compatButton);
        hidden->hide();
        connect(hidden, &QAbstractButton::clicked, this, [this, i] { spreadsheetClick(i); });
        m_spreadsheetButtons.append(hidden);

        auto* timer = new QTimer(this);
        timer->setObjectName(desc.timer);
        timer->setInterval(100);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, hidden, &QAbstractButton::click);
        m_timers.append(timer);

        if (menu) {
            QAction* item = new QAction(desc.menuCaption, exportMenu ? static_cast<QObject*>(exportMenu) : menu);
            // The grid stays disabled for as long as the click handler runs, including any modal
            // save dialog. It is enabled again when the handler returns, while chunked jobs may
            // still be running.
            connect(item, &QAction::triggered, this, [this, button] {
                m_panel->grid()->setEnabled(false);
                button->click();
                m_panel->grid()->setEnabled(true);
            });
            if (exportMenu)
                exportMenu->addAction(item);
            else
                menu->insertAction(panel->exportItemsAnchor(), item);
        }
    }
    if (menu)
        menu->insertSeparator(panel->exportItemsAnchor());
    // The grid's copy request goes to copySelection, which writes the marked rows to the
    // clipboard.
    connect(panel->grid(), &ResultGrid::copyRequested, this, &GridExporter::copySelection);
}

// Only the name's last characters are compared, case-insensitively, so "a.CSV" with "csv" is kept
// and "a" becomes "a.csv".
QString GridExporter::withExtension(const QString& fileName, const QString& extension)
{
    if (fileName.right(extension.size()).compare(extension, Qt::CaseInsensitive) == 0)
        return fileName;
    return fileName + QLatin1Char('.') + extension;
}

void GridExporter::reportFailure(const Failure& failure)
{
    MessageBox::warning(m_panel, m_panel->window()->windowTitle(), failure.text());
}

void GridExporter::exportClick(int index)
{
    const ExportButtonDescription& desc = m_descs.at(index);
    ExportState* state = m_state;
    // Returns without a message when there is no state, a job is already running, or the view is
    // not open.
    if (!state || m_panel->progress()->isBusy() || !m_panel->viewModel()->isOpen())
        return;
    // When the probe reports above 11, the dialog opens with filter 2, the xlsx entry,
    // preselected.
    if (officeVersionProbe() > 11)
        state->filterIndex = 2;
    const QString caption = desc.selectedRows ? QStringLiteral("导出选择行") : QStringLiteral("导出全部行");
    // The proposed name is a timestamp such as 20240102030405, built from the current time.
    const QString proposed = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString chosen =
        FileDialog::getSaveFileName(m_panel, caption, exportFilters(), &state->filterIndex, proposed);
    if (chosen.isEmpty())
        return;
    state->fileName = chosen;
    // The dialog writes the user's filter choice back into state->filterIndex, and that index
    // picks the format.
    const auto choice = formatOf(state->filterIndex);
    if (!choice)
        return;
    if (choice->spreadsheet) {
        // The workbook is written once the dialog is gone, from the event loop.
        state->extensionField->setText(choice->extension);
        // The timer fires once, after 100 ms, and clicks the hidden button for the same index,
        // which runs spreadsheetClick.
        m_timers.at(index)->start();
        return;
    }
    const ExportScope scope = desc.selectedRows ? ExportScope::SelectedRows : ExportScope::AllRows;
    const QString path = withExtension(chosen, choice->extension);
    if (choice->gis) {
        exportGis(*choice->gis, scope, path);
        return;
    }
    // Flat formats take rows with the scope's rules, and the file gets the format's extension.
    writeFile(path, choice->format, GridExportSource::fromGrid(m_panel->grid(), m_panel->store(), scope));
}

namespace {
// One chunk of an export job: the rows taken at the click, read a few at a
// time by their rowids and handed to `write` with their place in the grid,
// until the chunk's time is up. Rows deleted since the click are passed over.
Outcome writeChunk(const TakenExportRows& taken, RowJob::Chunk& chunk,
                   const std::function<Outcome(qint64 position, const QStringList& cells)>& write)
{
    // Reads up to 64 taken rows per pass, starting at chunk.next(), and writes each one while the
    // chunk has time left. The inner loop advances the chunk over indexes that the read skipped,
    // so chunk.next() stays equal to the row being written. Returning false stops the store read
    // when time runs out or a write fails, which leaves the chunk on the first unwritten row for
    // the next call.
    Outcome written;
    while (written && chunk.more()) {
        const qsizetype from = chunk.next();
        const qsizetype end = qMin<qsizetype>(from + 64, taken.ids.size());
        bool stopped = false;
        const Outcome read = taken.read(from, end - from, [&](qsizetype i, qint64 position, const QStringList& cells) {
            while (chunk.next() < i)
                chunk.advance(); // deleted since the click
            if (!chunk.more()) {
                stopped = true;
                return false;
            }
            written = write(position, cells);
            if (!written) {
                stopped = true;
                return false;
            }
            chunk.advance();
            return true;
        });
        // A store read failure ends the job at once.
        if (!read)
            return read;
        // After a full pass, indexes at the end of the batch that the read skipped, for example
        // rows 60 to 63, are advanced over as well.
        while (!stopped && chunk.next() < end)
            chunk.advance();
    }
    return written;
}
} // namespace

void GridExporter::writeFile(const QString& path, ExportFormat format, const GridExport& source)
{
    // The writer is shared by the chunk lambda and the finished handler, so it lives until the job
    // has ended.
    auto writer = std::make_shared<GridFileExport::FileWriter>(path, format, source.sheet, source.nothingMarked);
    if (const Outcome opened = writer->opened(); !opened) {
        reportFailure(opened.failure());
        return;
    }
    // The rows are written chunk by chunk from the event loop; the footer and
    // the file's end follow when the job ends (after a cancel too).
    auto* job = new RowJob(this);
    const TakenExportRows taken = source.taken;
    // With nothing marked no rows are written, but the job still runs and finish still closes the
    // file.
    const qint64 rows = source.nothingMarked ? 0 : source.rowCount;
    job->start(rows, [taken, writer](RowJob::Chunk& chunk) {
        return writeChunk(taken, chunk, [&writer](qint64 position, const QStringList& cells) {
            return writer->row(position, cells);
        });
    });
    m_panel->progress()->show(job);
    // finish runs on every ending. A job failure is reported in preference to a finish failure, so
    // at most one message appears.
    connect(job, &Job::finished, this, [this, job, writer] {
        job->deleteLater();
        const Outcome finished = writer->finish();
        if (job->failure())
            reportFailure(*job->failure());
        else if (!finished)
            reportFailure(finished.failure());
    });
}

void GridExporter::exportGis(GisFormat format, ExportScope scope, const QString& path)
{
    // A table without point columns returns without writing and without a message.
    const auto geometry = GisExport::geometryOf(m_panel->description().table);
    if (!geometry)
        return;
    // The grid's points are the service's own (BD-09); GPS data and other maps use WGS-84.
    const int system =
        MessageBox::ask(m_panel, m_panel->window()->windowTitle(), QStringLiteral("文件中的坐标使用哪种坐标系？"),
                        {QStringLiteral("百度坐标（BD-09，与表格相同）"),
                         QStringLiteral("WGS-84（GPS，其他地图和 GIS 软件通用）"), QStringLiteral("取消")});
    // Answer 2 is the cancel choice, answer 1 picks WGS-84, and answer 0 picks BD-09.
    if (system == 2)
        return;
    // The geometry's fields are read as extra cells after the properties, which is where pointsOf
    // expects them.
    const GridExport source = GridExportSource::fromGrid(m_panel->grid(), m_panel->store(), scope, geometry->fields);
    // A selected-rows export with nothing marked writes nothing and shows no message.
    if (source.nothingMarked)
        return;
    // The GIS file is written in one synchronous pass, with no job and no progress panel.
    if (const Outcome written = GisExport::writeFile(path, format, source.sheet, *geometry,
                                                     system == 1 ? CoordSystem::Wgs84 : CoordSystem::Bd09, source.rows);
        !written)
        reportFailure(written.failure());
}

void GridExporter::spreadsheetClick(int index)
{
    const ExportButtonDescription& desc = m_descs.at(index);
    ExportState* state = m_state;
    ProgressPanel* progress = m_panel->progress();
    // Applies the same guards as exportClick, checked again because the hidden button is clicked
    // later by the timer.
    if (!state || progress->isBusy() || !m_panel->viewModel()->isOpen())
        return;
    const QString extension = state->extensionField->text();
    const bool xls = extension.compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0;
    // compatAllRows takes every row; otherwise the rows come from the spreadsheet's selected
    // block.
    const GridExport source = desc.compatAllRows
                                  ? GridExportSource::fromGrid(m_panel->grid(), m_panel->store(), ExportScope::AllRows)
                                  : GridExportSource::selectedBlock(m_panel->grid(), m_panel->store());
    // Here the block taken above is unused. The CSV takes the marked rows instead, or all rows,
    // and goes through the flat-file job.
    if (xls && SpreadsheetWriter::application().isEmpty()) {
        // No spreadsheet application to write .xls: a CSV file instead, footer and all.
        const GridExport csv = GridExportSource::fromGrid(
            m_panel->grid(), m_panel->store(), desc.compatAllRows ? ExportScope::AllRows : ExportScope::SelectedRows);
        QString name = state->fileName;
        // ".xls" is removed before ".csv" is added, so "result.xls" becomes "result.csv".
        if (name.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
            name.chop(4);
        writeFile(FileName::withSuffix(name, QStringLiteral(".csv")), ExportFormat::Csv, csv);
        return;
    }

    // A name typed with the extension keeps it once ("result.xlsx", not "result.xlsx.xlsx").
    const QString path = FileName::withSuffix(state->fileName, QLatin1Char('.') + extension);
    // The spreadsheet's own failures name the file the user chose.
    auto failed = [path](const Outcome& outcome) {
        Failure failure = outcome.failure();
        if (failure.kind == FailureKind::Spreadsheet)
            failure.message = path + QStringLiteral("：") + failure.message;
        return failure;
    };
    // The temporary directory is captured by the finished handler and the conversion callback. It
    // therefore lives, holding the intermediate .xlsx, until conversion ends.
    auto work = std::make_shared<QTemporaryDir>();
    const QString xlsxPath = xls ? work->filePath(QStringLiteral("export.xlsx")) : path;
    auto writer = std::make_shared<SpreadsheetWriter::XlsxWriter>();
    if (const Outcome opened = writer->open(xlsxPath, source.sheet); !opened) {
        (void)writer->close();
        reportFailure(failed(opened));
        return;
    }
    // The rows are written chunk by chunk from the event loop; a cancel keeps
    // the rows written so far, and the workbook is closed either way.
    auto* job = new RowJob(this);
    const TakenExportRows taken = source.taken;
    job->start(source.rowCount, [taken, writer](RowJob::Chunk& chunk) {
        return writeChunk(taken, chunk,
                          [&writer](qint64, const QStringList& cells) { return writer->writeRow(cells); });
    });
    progress->show(job);
    connect(job, &Job::finished, this, [this, job, writer, work, xls, xlsxPath, path, failed] {
        job->deleteLater();
        const Outcome closed = writer->close();
        // A job failure takes precedence over a close failure, and neither is followed by the .xls
        // conversion.
        if (job->failure() || !closed) {
            reportFailure(failed(job->failure() ? Outcome(*job->failure()) : closed));
            return;
        }
        if (!xls)
            return;
        // The workbook is saved as .xls by the spreadsheet application; the
        // panel stays shown until it has ended, so no other long job of the tab starts.
        auto* converting = new Job(this);
        // Beginning and completing a one-step job at once keeps the progress panel busy, which
        // blocks new exports until the callback finishes the job.
        converting->begin(1);
        converting->setDone(1);
        m_panel->progress()->show(converting);
        SpreadsheetWriter::convertToXls(xlsxPath, path, converting,
                                        [this, converting, work, failed](const Outcome& converted) {
                                            converting->finish();
                                            converting->deleteLater();
                                            if (!converted)
                                                reportFailure(failed(converted));
                                        });
    });
}

// Renders the same marked rows three times, once per format. Because the feed reads afresh, each
// rendering reads the store again.
void GridExporter::copySelection()
{
    const GridExport source = GridExportSource::fromGrid(m_panel->grid(), m_panel->store(), ExportScope::SelectedRows);
    if (source.nothingMarked)
        return;
    // A store that cannot be read is said once, and the clipboard keeps what it had.
    std::optional<Failure> failure;
    auto bytes = [&source, &failure](ExportFormat format) {
        // After a failure the remaining formats are skipped and return empty bytes.
        if (failure)
            return QByteArray();
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        const Outcome written = GridFileExport::write(&buffer, format, source.sheet, source.rows, false);
        if (!written && !failure)
            failure = written.failure();
        return buffer.data();
    };
    // The text and CSV bytes pass through Gbk::decode, and the CSV is then re-encoded as UTF-8 for
    // its MIME entry. The RTF bytes are put on the clipboard as written, under both RTF types.
    const QString text = Gbk::decode(bytes(ExportFormat::Text));
    const QByteArray csv = Gbk::decode(bytes(ExportFormat::Csv)).toUtf8();
    const QByteArray rtf = bytes(ExportFormat::Rtf);
    if (failure) {
        reportFailure(*failure);
        return;
    }
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(QStringLiteral("text/csv"), csv);
    data->setData(QStringLiteral("text/rtf"), rtf);
    data->setData(QStringLiteral("application/rtf"), rtf);
    // setMimeData gives the clipboard ownership of the QMimeData.
    QApplication::clipboard()->setMimeData(data);
}
