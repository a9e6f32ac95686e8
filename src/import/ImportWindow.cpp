#include "ImportWindow.h"

#include "ImportModels.h"
#include "TextSheetReader.h"
#include "core/PairedLists.h"
#include "core/RowJob.h"
#include "core/SourceSheets.h"
#include "core/TextListModel.h"
#include "widgets/FileDialog.h"
#include "widgets/MessageBox.h"
#include "widgets/ProgressPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

namespace {

// The preview holds this many rows; the footer counts them all.
constexpr int previewRows = 200;
constexpr int previewColumnWidth = 100;
// At most this many rows join the lists per chunk (one model insertion each).
constexpr int appendBlockRows = 50000;
// With the sheet kept, this many rows per chunk: one store transaction each.
constexpr int keepBlockRows = 20000;
// The titles may stand this far down a sheet.
constexpr int maxTitleRow = 1000;

QString fileName(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

ImportWindow::ImportWindow(const ImportDescription& desc, const AppContext& context,
                           const QVector<TextListModel*>& targets, TextListModel* sources, QWidget* parent)
    : SecondaryWindow(desc.name, desc.caption, parent)
    , m_desc(desc)
    , m_context(context)
    , m_targets(targets)
    , m_sources(sources)
    , m_mapping(context.store, desc.table)
{
    resize(820, 600);

    auto* step1 = new QLabel(QStringLiteral("第一步"), this);
    sEdit1 = new QLineEdit(this);
    sEdit1->setObjectName(QStringLiteral("sEdit1"));
    sEdit1->setReadOnly(true);
    sSpeedButton2 = new QPushButton(QStringLiteral("选择文件"), this);
    sSpeedButton2->setObjectName(QStringLiteral("sSpeedButton2"));
    sComboBox1 = new QComboBox(this);
    sComboBox1->setObjectName(QStringLiteral("sComboBox1"));
    sComboBox1->setToolTip(QStringLiteral("工作表"));
    sComboBox1->setMinimumWidth(160);
    auto* titleRowLabel = new QLabel(QStringLiteral("标题行"), this);
    sSpinEdit1 = new QSpinBox(this);
    sSpinEdit1->setObjectName(QStringLiteral("sSpinEdit1"));
    sSpinEdit1->setToolTip(QStringLiteral("标题所在的行，其后各行为数据"));
    sSpinEdit1->setRange(1, maxTitleRow);
    titleRowLabel->setBuddy(sSpinEdit1);
    keepSheetCheck = new QCheckBox(QStringLiteral("保留原表各列"), this);
    keepSheetCheck->setObjectName(QStringLiteral("keepSheetCheck"));
    keepSheetCheck->setToolTip(QStringLiteral("每行导入的数据记住它在原表中的行和各列，以便导出原表加结果"));
    keepSheetCheck->setVisible(sources != nullptr);
    sSpeedButton1 = new QPushButton(QStringLiteral("开始导入"), this);
    sSpeedButton1->setObjectName(QStringLiteral("sSpeedButton1"));

    m_preview = new PreviewModel(this);
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(m_preview);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->horizontalHeader()->setDefaultSectionSize(previewColumnWidth);

    // The footer: "合计：" under the first column and the row count under the
    // second; with a single column the count alone.
    m_footer = new QWidget(this);
    m_footer->setObjectName(QStringLiteral("DBGridEh1Footer"));
    m_footerFirst = new QLabel(m_footer);
    m_footerSecond = new QLabel(m_footer);
    for (QLabel* cell : {m_footerFirst, m_footerSecond})
        cell->setFixedWidth(previewColumnWidth);
    auto* footerRow = new QHBoxLayout(m_footer);
    footerRow->setContentsMargins(DBGridEh1->verticalHeader()->sizeHint().width(), 0, 0, 0);
    footerRow->addWidget(m_footerFirst);
    footerRow->addWidget(m_footerSecond);
    footerRow->addStretch(1);

    auto* step2 = new QLabel(QStringLiteral("第二步"), this);
    auto* note = new QLabel(QStringLiteral("请调整系统字段与Excel文件标题对应，以便准确导入"), this);
    m_mappingModel = new MappingModel(&m_mapping, this);
    m_titles = new TitleDelegate(this);
    DBGridEh2 = new QTableView(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setModel(m_mappingModel);
    DBGridEh2->setItemDelegateForColumn(MappingModel::ExcelColumn, m_titles);
    DBGridEh2->setEditTriggers(QAbstractItemView::AllEditTriggers);
    DBGridEh2->horizontalHeader()->setStretchLastSection(true);
    DBGridEh2->verticalHeader()->hide();
    DBGridEh2->setMaximumHeight(120);
    connect(m_mappingModel, &MappingModel::writeFailed, this,
            [this](const Failure& failure) { MessageBox::failure(this, Outcome(failure)); });

    auto* sPanel5 = new QWidget(this);
    sPanel5->setObjectName(QStringLiteral("sPanel5"));
    auto* cancel = m_cancel = new QPushButton(QStringLiteral("取消"), sPanel5);
    cancel->setObjectName(QStringLiteral("sSpeedButton3"));
    auto* gauge = new QProgressBar(sPanel5);
    gauge->setObjectName(QStringLiteral("sGauge1"));
    auto* panelRow = new QHBoxLayout(sPanel5);
    panelRow->setContentsMargins(0, 0, 0, 0);
    panelRow->addWidget(gauge, 1);
    panelRow->addWidget(cancel);
    m_progress = new ProgressPanel(sPanel5, cancel, gauge, true, this);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(step1);
    fileRow->addWidget(sEdit1, 1);
    fileRow->addWidget(sSpeedButton2);
    fileRow->addWidget(sComboBox1);
    fileRow->addWidget(titleRowLabel);
    fileRow->addWidget(sSpinEdit1);
    fileRow->addWidget(keepSheetCheck);
    fileRow->addWidget(sSpeedButton1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(m_footer);
    auto* mappingRow = new QHBoxLayout;
    mappingRow->addWidget(step2);
    mappingRow->addWidget(note, 1);
    layout->addLayout(mappingRow);
    layout->addWidget(DBGridEh2);
    layout->addWidget(sPanel5);

    connect(sSpeedButton2, &QAbstractButton::clicked, this, &ImportWindow::sSpeedButton2Click);
    connect(sSpeedButton1, &QAbstractButton::clicked, this, &ImportWindow::sSpeedButton1Click);
    connect(sComboBox1, &QComboBox::currentIndexChanged, this, &ImportWindow::sComboBox1Change);
    connect(sSpinEdit1, &QSpinBox::valueChanged, this, &ImportWindow::titleRowChange);
    showFooter();
}

ImportWindow::~ImportWindow() = default;

QString ImportWindow::fileFilter()
{
    return QStringLiteral("Microsoft Office Excel文件(*.xls *.xlsx *.xlsm);;OpenDocument 电子表格(*.ods);;"
                          "CSV 文件(*.csv);;文本文件(*.txt)");
}

void ImportWindow::showEvent(QShowEvent* event)
{
    SecondaryWindow::showEvent(event);
    // The mapping as the store holds it now (the store opens after the window is made).
    if (!m_busy)
        reloadMapping();
}

void ImportWindow::reject()
{
    // Closing while an import runs is its cancel; the import then closes the window.
    if (m_busy) {
        m_progress->cancelClick();
        return;
    }
    SecondaryWindow::reject();
}

void ImportWindow::reloadMapping(bool tellFailure)
{
    // A mapping the store cannot give is said, not shown as an empty grid.
    if (const Outcome reloaded = m_mappingModel->reload(); !reloaded && tellFailure)
        MessageBox::failure(this, reloaded);
}

void ImportWindow::tell(const QString& text)
{
    MessageBox::information(this, windowTitle(), text);
}

void ImportWindow::sSpeedButton2Click()
{
    if (m_busy)
        return;
    const QString path = FileDialog::getOpenFileName(this, QStringLiteral("选择文件"), fileFilter());
    if (path.isEmpty())
        return;
    sEdit1->setText(fileName(path));
    if (!QFileInfo(path).isFile())
        return;
    // A .txt file is a list of lines unless its content is a workbook's.
    const SheetReader::Content content = SheetReader::contentOf(path);
    if (QFileInfo(path).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0
        && content != SheetReader::Content::Zip && content != SheetReader::Content::CompoundDocument) {
        importText(path);
        return;
    }
    (void)openWorkbook(path);
}

void ImportWindow::importText(const QString& path)
{
    QStringList lines;
    QString error;
    if (!TextSheetReader::readLines(path, &lines, &error)) {
        tell(QStringLiteral("导入出错\n%1：%2").arg(fileName(path), error));
        return;
    }
    if (!m_targets.isEmpty())
        m_targets.first()->appendItems(lines);
    accept();
}

bool ImportWindow::openWorkbook(const QString& path)
{
    // The workbook is read before anything changes: one that cannot be read
    // leaves the sheets and the mapping as they were.
    std::unique_ptr<SheetReader> reader = SheetReader::forFile(path);
    if (!reader) {
        tell(QStringLiteral("无法读取工作簿 %1：不支持这种文件（支持 %2）")
                 .arg(fileName(path), SheetReader::extensions().join(QStringLiteral("、"))));
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool opened = reader->open(path);
    QApplication::restoreOverrideCursor();
    if (!opened) {
        tell(QStringLiteral("无法读取工作簿 %1：%2").arg(fileName(path), reader->errorString()));
        return false;
    }

    const Outcome cleared = m_mapping.clear();
    if (!cleared)
        MessageBox::failure(this, cleared);

    m_reader = std::move(reader);
    m_workbookPath = path;
    {
        const QSignalBlocker quiet(sComboBox1);
        sComboBox1->clear();
        sComboBox1->addItems(m_reader->sheetNames());
        sComboBox1->setCurrentIndex(0);
    }
    {
        // A new workbook has its titles on its first row until the user says otherwise.
        const QSignalBlocker quiet(sSpinEdit1);
        sSpinEdit1->setValue(1);
    }
    // A store that failed just now has been named once already.
    showSheet(cleared.ok());
    return true;
}

void ImportWindow::sComboBox1Change()
{
    if (m_busy || !m_reader)
        return;
    showSheet(true);
}

void ImportWindow::titleRowChange()
{
    if (m_busy || !m_reader)
        return;
    showSheet(true);
}

void ImportWindow::showSheet(bool tellStoreFailure)
{
    const int sheet = sComboBox1->currentIndex();
    const qint64 titleRow = sSpinEdit1->value() - 1;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool read = sheet >= 0 && scanSheet(m_reader.get(), sheet, previewRows, &m_scan, titleRow);
    QApplication::restoreOverrideCursor();
    if (!read && sheet >= 0) {
        tell(QStringLiteral("无法读取工作簿 %1 的工作表 %2：%3")
                 .arg(fileName(m_workbookPath), sComboBox1->currentText(), m_reader->errorString()));
        m_scan = SheetScan();
    }
    m_preview->setSheet(m_scan.titles, m_scan.firstRows, titleRow + 2);
    DBGridEh1->horizontalHeader()->setDefaultSectionSize(previewColumnWidth);
    QStringList choices;
    for (const QString& title : m_scan.titles)
        if (!title.trimmed().isEmpty())
            choices.append(title);
    m_titles->setTitles(choices);
    showFooter();

    // The titles changed: the mapping follows them.
    const Outcome matched = m_mapping.match(m_scan.titles);
    if (!matched && tellStoreFailure)
        MessageBox::failure(this, matched);
    reloadMapping(matched.ok() && tellStoreFailure);
}

void ImportWindow::showFooter()
{
    const QString count = QString::number(m_scan.rowCount);
    if (m_preview->columnCount() >= 2) {
        m_footerFirst->setText(QStringLiteral("合计："));
        m_footerSecond->setText(count);
        m_footerSecond->show();
    } else {
        m_footerFirst->setText(m_preview->columnCount() == 1 ? count : QString());
        m_footerSecond->clear();
        m_footerSecond->hide();
    }
}

QStringList ImportWindow::footerTexts() const
{
    QStringList texts{m_footerFirst->text()};
    if (!m_footerSecond->isHidden())
        texts.append(m_footerSecond->text());
    return texts;
}

void ImportWindow::sSpeedButton1Click()
{
    if (m_busy)
        return;
    if (sComboBox1->currentText().trimmed().isEmpty() || !m_reader) {
        tell(QStringLiteral("请选择工作表"));
        sComboBox1->setFocus();
        return;
    }
    // An edit still open in the mapping grid is written first.
    if (QWidget* editor = DBGridEh2->indexWidget(DBGridEh2->currentIndex()))
        emit m_titles->commitData(editor);
    DBGridEh2->setCurrentIndex(QModelIndex());

    QStringList titles;
    for (const QString& field : m_desc.fields) {
        const Result<QString> title = m_mapping.titleFor(field);
        if (!title) {
            tell(QStringLiteral("字段查询出错"));
            return;
        }
        if (title.value().trimmed().isEmpty() && !m_desc.optional.contains(field)) {
            tell(QStringLiteral("请把系统字段和Excel字段对应上"));
            return;
        }
        titles.append(*title);
    }
    // Every mapped title must be in this sheet before anything is appended; a
    // value left without a title gives empty entries.
    QVector<int> columns;
    for (const QString& title : titles) {
        if (title.trimmed().isEmpty()) {
            columns.append(-1);
            continue;
        }
        const int column = ImportMapping::columnOf(title, m_scan.titles);
        if (column < 0) {
            tell(QStringLiteral("工作表 %1 中没有标题“%2”，请重新对应字段").arg(sComboBox1->currentText(), title));
            return;
        }
        columns.append(column);
    }

    // The sheet's entries are read first, then join the lists chunk by chunk
    // from the event loop; a cancel keeps the entries that joined so far.
    const qint64 total = m_scan.rowCount;
    const int lists = int(qMin<qsizetype>(m_desc.joined ? 1 : columns.size(), m_targets.size()));
    auto entries = std::make_shared<QVector<QStringList>>(lists);
    for (QStringList& list : *entries)
        list.reserve(total);
    // Kept with "保留原表各列": every entry's row, its number and its cells.
    const bool keep = keepSheetCheck->isChecked() && m_sources && lists > 0;
    auto sourceRows = std::make_shared<QVector<SourceSheets::Row>>();
    if (keep)
        sourceRows->reserve(total);
    // The rows down to the title row the mapping was made for are not entries.
    qint64 skip = m_scan.titleRow + 1;
    qint64 rownum = 0;
    qsizetype widest = m_scan.titles.size();
    const SheetReader::Read read = m_reader->readRows(sComboBox1->currentIndex(), [&](const QStringList& cells) {
        ++rownum;
        if (skip > 0) {
            --skip;
            return true;
        }
        if (lists == 0)
            return true;
        if (keep) {
            // A row kept at least as wide as its titles: the cells a reader
            // leaves off at its end are empty ones.
            SourceSheets::Row kept{rownum, cells};
            widest = qMax(widest, cells.size());
            while (kept.cells.size() < m_scan.titles.size())
                kept.cells.append(QString());
            sourceRows->append(std::move(kept));
        }
        if (m_desc.joined) {
            QString entry;
            for (int i = 0; i < columns.size(); ++i) {
                if (i > 0)
                    entry += QLatin1Char(',');
                entry += cells.value(columns.at(i));
            }
            (*entries)[0].append(entry);
        } else {
            for (int i = 0; i < lists; ++i)
                (*entries)[i].append(cells.value(columns.at(i)));
        }
        return true;
    });
    const QString failed =
        read == SheetReader::Read::Error
            ? QStringLiteral("导入出错\n%1：%2").arg(fileName(m_workbookPath), m_reader->errorString())
            : QString();

    const qint64 rows = lists > 0 ? entries->first().size() : 0;
    // The sheet is kept once per import, before any of its rows.
    qint64 sheetId = 0;
    if (keep && rows > 0) {
        // The title row as wide as the widest row, so results written after
        // the sheet's columns line up under their titles.
        QStringList titles = m_scan.titles;
        while (titles.size() < widest)
            titles.append(QString());
        const Result<qint64> kept = SourceSheets::addSheet(m_context.store, m_desc.sourceKind, m_workbookPath,
                                                           sComboBox1->currentText(), titles);
        if (!kept) {
            MessageBox::failure(this, kept.outcome());
            return;
        }
        sheetId = *kept;
    }
    for (int i = 0; i < lists; ++i)
        m_targets.at(i)->reserve(m_targets.first()->count() + rows);
    m_busy = true;
    auto* job = new RowJob(this);
    // Kept rows go to the store a block at a time, one transaction each.
    job->setMaxItemsPerChunk(keep ? keepBlockRows : appendBlockRows);
    job->start(rows, [this, entries, lists, keep, sourceRows, sheetId, rows](RowJob::Chunk& chunk) {
        if (keep) {
            // The chunk's rows are in the store before their lines join the lists.
            const qint64 first = chunk.next();
            const qint64 count = qMin<qint64>(keepBlockRows, rows - first);
            const Result<QVector<qint64>> ids =
                SourceSheets::addRows(m_context.store, sheetId, sourceRows->mid(first, count));
            if (!ids)
                return ids.outcome();
            for (qint64 k = 0; k < count; ++k) {
                for (int i = 0; i < lists; ++i)
                    m_targets.at(i)->stage(entries->at(i).at(chunk.next()));
                m_sources->stage(QString::number(ids.value().at(k)));
                chunk.advance();
            }
        } else {
            while (chunk.more()) {
                for (int i = 0; i < lists; ++i)
                    m_targets.at(i)->stage(entries->at(i).at(chunk.next()));
                chunk.advance();
            }
        }
        appendStaged(lists, keep);
        return Outcome();
    });
    m_progress->show(job);
    connect(job, &Job::finished, this, [this, job, failed] {
        job->deleteLater();
        m_busy = false;
        m_cancel->setText(ProgressPanel::cancelCaption());
        // What was read stays, also after a cancel or a failed read.
        if (!failed.isEmpty()) {
            tell(failed);
            return;
        }
        accept();
    });
}

void ImportWindow::appendStaged(int lists, bool links)
{
    // Entries that go to lists paired line by line start at the same line.
    QVector<TextListModel*> paired = m_targets.mid(0, lists);
    if (links)
        paired.append(m_sources);
    PairedLists::appendStaged(paired);
}
