/*
 * Wraps a FreeXL handle for sheet names and plain cell values. For BIFF8 workbooks it also reads
 * the compound file's Workbook stream so that BiffFormulas can give the saved results of formula
 * cells. open lists the sheets, then openFormulas maps each FreeXL sheet to where its records
 * begin in that stream. readRows merges both sources per cell, with the formula value first. close
 * releases the handle and clears the stream and mapping; the destructor and open both call it, so
 * a reader can be reopened.
 */
#include "XlsReader.h"

#include "CompoundFile.h"

#include <QFile>

#include <freexl.h>

namespace {

// Turns a FreeXL status code into a message for the user; codes not listed go to the generic
// message, which carries the number.
QString reason(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("文件不存在");
    case FREEXL_BIFF_OBFUSCATED:
        return QStringLiteral("工作簿有密码保护");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("内存不足");
    case FREEXL_UNSUPPORTED_CHARSET:
        return QStringLiteral("不支持的字符集");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
        return QStringLiteral("不是 Excel 97-2003 工作簿（文件头无效，FreeXL 错误 %1）").arg(code);
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
        return QStringLiteral("读取文件出错，文件可能被截断（FreeXL 错误 %1）").arg(code);
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("文件中没有工作簿数据（FreeXL 错误 %1）").arg(code);
    case FREEXL_INVALID_CHARACTER:
        return QStringLiteral("文字编码无效（FreeXL 错误 %1）").arg(code);
    default:
        return QStringLiteral("工作簿已损坏或不是可读的 Excel 97-2003 工作簿（FreeXL 错误 %1）").arg(code);
    }
}

} // namespace

XlsReader::~XlsReader()
{
    close();
}

void XlsReader::close()
{
    if (m_handle)
        freexl_close(m_handle);
    m_handle = nullptr;
    m_stream.clear();
    m_workbook = BiffFormulas::Workbook();
    m_formulaOffsets.clear();
}

// When the version cannot be read or is not BIFF8, every sheet gets -1 and readRows uses FreeXL
// alone. Otherwise each sheet is looked up by name, then by position, and one unmatched sheet
// fails the whole open.
bool XlsReader::openFormulas(const QString& path)
{
    unsigned int version = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_VERSION, &version) != FREEXL_OK || version != FREEXL_BIFF_VER_8) {
        // Workbooks older than Excel 97 are read as FreeXL gives them.
        m_formulaOffsets.fill(-1, m_sheets.size());
        return true;
    }
    CompoundFile file;
    QString error;
    if (!file.open(path) || !file.readStream(QStringLiteral("Workbook"), &m_stream))
        return fail(file.errorString());
    if (!BiffFormulas::workbook(m_stream, &m_workbook, &error))
        return fail(error);
    // FreeXL's sheets by name among the workbook's sheets, else by position
    // when both list the same number of sheets.
    const QVector<BiffFormulas::Sheet>& sheets = m_workbook.sheets;
    for (int i = 0; i < m_sheets.size(); ++i) {
        const QString& name = m_sheets.at(i);
        qint64 offset = -1;
        // The loop does not break, so with duplicate names the last sheet of that name wins.
        for (const BiffFormulas::Sheet& sheet : sheets)
            if (sheet.name == name)
                offset = sheet.offset;
        // Positions are used only when both lists have the same length, so a count mismatch cannot
        // pair the wrong sheets.
        if (offset < 0 && sheets.size() == m_sheets.size())
            offset = sheets.at(i).offset;
        if (offset < 0)
            return fail(QStringLiteral("工作簿已损坏：找不到工作表 %1 的数据").arg(name));
        m_formulaOffsets.append(offset);
    }
    return true;
}

bool XlsReader::open(const QString& path)
{
    close();
    m_sheets.clear();
    const void* handle = nullptr;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &handle);
    if (opened != FREEXL_OK) {
        // FreeXL may hand back a handle even when opening fails, so it is closed here rather than
        // kept.
        if (handle)
            freexl_close(handle);
        return fail(reason(opened));
    }
    m_handle = handle;
    unsigned int password = 0;
    // The handle is kept when a workbook is rejected here; the next open or the destructor closes
    // it.
    if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED)
        return fail(reason(FREEXL_BIFF_OBFUSCATED));
    unsigned int count = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count == 0)
        return fail(QStringLiteral("工作簿中没有工作表"));
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(i), &name) != FREEXL_OK)
            return fail(QStringLiteral("无法读取第 %1 个工作表的名称").arg(i + 1));
        m_sheets.append(QString::fromUtf8(name));
    }
    // Clearing the names leaves sheetNames empty after a failed open, with the reason from fail.
    if (!openFormulas(path)) {
        m_sheets.clear();
        return false;
    }
    return true;
}

SheetReader::Read XlsReader::readRows(int sheet, const RowSink& sink)
{
    if (!m_handle || sheet < 0 || sheet >= m_sheets.size()
        || freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(sheet)) != FREEXL_OK) {
        fail(QStringLiteral("没有这个工作表"));
        return Read::Error;
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK) {
        fail(QStringLiteral("无法读取工作表 %1 的大小").arg(m_sheets.at(sheet)));
        return Read::Error;
    }
    BiffFormulas::Values formulas;
    QString error;
    // Formula values are decoded again on each call from the stored stream, only for sheets with a
    // known offset.
    if (m_formulaOffsets.value(sheet, -1) >= 0
        && !BiffFormulas::values(m_stream, m_workbook, quint32(m_formulaOffsets.at(sheet)), &formulas, &error)) {
        fail(QStringLiteral("工作表 %1 无法读取：%2").arg(m_sheets.at(sheet), error));
        return Read::Error;
    }
    // The grid spans the larger of FreeXL's and the formula cells' extents, so formula cells past
    // FreeXL's dimensions still appear.
    const qint64 allRows = qMax<qint64>(rows, formulas.rows);
    const int allColumns = qMax<int>(columns, formulas.columns);
    SheetCells::RowEmitter emitter(sink);
    QStringList cells;
    for (qint64 row = 0; row < allRows; ++row) {
        cells.clear();
        for (int column = 0; column < allColumns; ++column) {
            // A formula result takes the place of whatever FreeXL has for the same cell.
            const auto formula = formulas.cells.constFind(BiffFormulas::Values::key(quint32(row), quint32(column)));
            if (formula != formulas.cells.constEnd()) {
                cells.append(*formula);
                continue;
            }
            FreeXL_CellValue cell;
            QString text;
            // Cells beyond FreeXL's own dimensions are not asked of it and stay empty.
            if (row < rows && column < columns
                && freexl_get_cell_value(m_handle, unsigned(row), static_cast<unsigned short>(column), &cell)
                       == FREEXL_OK) {
                // Integers and doubles are formatted here. Text, dates and times are taken as
                // FreeXL writes them. Any other type (empty or error cells) gives an empty cell.
                switch (cell.type) {
                case FREEXL_CELL_INT:
                    text = QString::number(cell.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    text = SheetCells::number(cell.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    text = QString::fromUtf8(cell.value.text_value);
                    break;
                default:
                    break;
                }
            }
            cells.append(text);
        }
        // Every row position is passed on; RowEmitter drops the empty ones at the start and end.
        if (!emitter.row(row, cells))
            return Read::Stopped;
    }
    return Read::Success;
}
