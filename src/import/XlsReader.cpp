#include "XlsReader.h"

#include <QFile>

#include <freexl.h>

namespace {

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
    default:
        return QStringLiteral("不是可读的 Excel 97-2003 工作簿（FreeXL 错误 %1）").arg(code);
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
}

bool XlsReader::open(const QString& path)
{
    close();
    m_sheets.clear();
    const void* handle = nullptr;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &handle);
    if (opened != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        return fail(reason(opened));
    }
    m_handle = handle;
    unsigned int password = 0;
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
    SheetCells::RowEmitter emitter(sink);
    QStringList cells;
    for (unsigned int row = 0; row < rows; ++row) {
        cells.clear();
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue cell;
            QString text;
            if (freexl_get_cell_value(m_handle, row, column, &cell) == FREEXL_OK) {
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
        if (!emitter.row(row, cells))
            return Read::Stopped;
    }
    return Read::Success;
}
