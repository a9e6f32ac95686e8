#include "GridExporter.h"

#include "ExportState.h"
#include "GridExportSource.h"
#include "GridFileExport.h"
#include "SpreadsheetWriter.h"
#include "core/Failure.h"
#include "widgets/FileDialog.h"
#include "core/Gbk.h"
#include "widgets/MessageBox.h"
#include "widgets/ProgressPanel.h"
#include "widgets/ResultGrid.h"
#include "widgets/ResultGridPanel.h"
#include "core/StoreViewModel.h"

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

namespace {
struct FormatChoice
{
    bool spreadsheet;
    ExportFormat format;
    QString extension;
};

// Filter index -> what is written (1 xls, 2 xlsx, 3 csv, 4 htm, 5 rtf, 6 txt).
std::optional<FormatChoice> formatOf(int filterIndex)
{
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
    default:
        return std::nullopt;
    }
}
} // namespace

GridExporter::GridExporter(ResultGridPanel* panel, ExportState* state)
    : QObject(panel)
    , m_panel(panel)
    , m_state(state)
{
    const GridExportButtons exports = ExportButtons::of(panel->gridSpec().name);
    m_specs = exports.buttons;
    QHBoxLayout* strip = panel->strip();
    int at = 2;   // after "删除" and "清空"
    QMenu* menu = panel->menu();
    QMenu* exportMenu = nullptr;
    if (menu && exports.submenu) {
        exportMenu = new QMenu(QStringLiteral("导出"), menu);
        menu->insertMenu(panel->columnsAction(), exportMenu);
    }
    for (int i = 0; i < m_specs.size(); ++i) {
        const ExportButtonSpec& desc = m_specs.at(i);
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
            connect(item, &QAction::triggered, this, [this, button] {
                m_panel->grid()->setEnabled(false);
                button->click();
                m_panel->grid()->setEnabled(true);
            });
            if (exportMenu)
                exportMenu->addAction(item);
            else
                menu->insertAction(panel->columnsAction(), item);
        }
    }
    if (menu)
        menu->insertSeparator(panel->columnsAction());
    connect(panel->grid(), &ResultGrid::copyRequested, this, &GridExporter::copySelection);
}

QString GridExporter::withExtension(const QString& fileName, const QString& extension)
{
    if (fileName.right(extension.size()).compare(extension, Qt::CaseInsensitive) == 0)
        return fileName;
    return fileName + QLatin1Char('.') + extension;
}

void GridExporter::reportFailure(FailureKind kind, const QString& message)
{
    MessageBox::warning(m_panel, m_panel->window()->windowTitle(), Failure{kind, message}.text());
}

void GridExporter::exportClick(int index)
{
    const ExportButtonSpec& desc = m_specs.at(index);
    ExportState* state = m_state;
    if (!state || m_panel->progress()->isBusy() || !m_panel->viewModel()->isOpen())
        return;
    if (officeVersionProbe() > 11)
        state->filterIndex = 2;
    const QString caption = desc.selectedRows ? QStringLiteral("导出选择行") : QStringLiteral("导出全部行");
    const QString proposed = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString chosen =
        FileDialog::getSaveFileName(m_panel, caption, exportFilters(), &state->filterIndex, proposed);
    if (chosen.isEmpty())
        return;
    state->fileName = chosen;
    const auto choice = formatOf(state->filterIndex);
    if (!choice)
        return;
    if (choice->spreadsheet) {
        // The workbook is written once the dialog is gone, from the event loop.
        state->sEdit4->setText(choice->extension);
        m_timers.at(index)->start();
        return;
    }
    const GridExport source =
        GridExportSource::fromGrid(m_panel->grid(), desc.selectedRows ? ExportScope::SelectedRows : ExportScope::AllRows);
    const QString path = withExtension(chosen, choice->extension);
    QString error;
    if (!GridFileExport::writeFile(path, choice->format, source.sheet, source.rows, source.nothingMarked, &error))
        reportFailure(FailureKind::FileCreate, path + QStringLiteral("：") + error);
}

void GridExporter::spreadsheetClick(int index)
{
    const ExportButtonSpec& desc = m_specs.at(index);
    ExportState* state = m_state;
    ProgressPanel* progress = m_panel->progress();
    if (!state || progress->isBusy() || !m_panel->viewModel()->isOpen())
        return;
    const QString extension = state->sEdit4->text();
    const bool xls = extension.compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0;
    const GridExport source = desc.compatAllRows ? GridExportSource::fromGrid(m_panel->grid(), ExportScope::AllRows)
                                                 : GridExportSource::selectedBlock(m_panel->grid());
    if (xls && SpreadsheetWriter::application().isEmpty()) {
        // No spreadsheet application to write .xls: a CSV file instead, footer and all.
        const GridExport csv = GridExportSource::fromGrid(
            m_panel->grid(), desc.compatAllRows ? ExportScope::AllRows : ExportScope::SelectedRows);
        const QString path = state->fileName + QStringLiteral(".csv");
        QString error;
        if (!GridFileExport::writeFile(path, ExportFormat::Csv, csv.sheet, csv.rows, csv.nothingMarked, &error))
            reportFailure(FailureKind::FileCreate, path + QStringLiteral("：") + error);
        return;
    }

    const QString path = state->fileName + QLatin1Char('.') + extension;
    progress->begin();
    QTemporaryDir work;
    const QString xlsxPath = xls ? work.filePath(QStringLiteral("export.xlsx")) : path;
    QString error;
    // After row k of n the gauge shows (k - 1) × 100 / n; a cancel keeps the rows written so far.
    bool ok = SpreadsheetWriter::writeXlsx(xlsxPath, source.sheet, source.rows, source.rowCount,
                                           [progress](qint64 k, qint64 n) { return progress->step(k - 1, n); },
                                           &error);
    if (ok && xls)
        ok = SpreadsheetWriter::convertToXls(xlsxPath, path, &error);
    progress->end();
    if (!ok)
        reportFailure(FailureKind::Spreadsheet, path + QStringLiteral("：") + error);
}

void GridExporter::copySelection()
{
    const GridExport source = GridExportSource::fromGrid(m_panel->grid(), ExportScope::SelectedRows);
    if (source.nothingMarked)
        return;
    auto bytes = [&source](ExportFormat format) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        GridFileExport::write(&buffer, format, source.sheet, source.rows, false);
        return buffer.data();
    };
    auto* data = new QMimeData;
    data->setText(Gbk::decode(bytes(ExportFormat::Text)));
    data->setData(QStringLiteral("text/csv"), Gbk::decode(bytes(ExportFormat::Csv)).toUtf8());
    const QByteArray rtf = bytes(ExportFormat::Rtf);
    data->setData(QStringLiteral("text/rtf"), rtf);
    data->setData(QStringLiteral("application/rtf"), rtf);
    QApplication::clipboard()->setMimeData(data);
}
