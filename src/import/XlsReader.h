#pragma once

// Reads Excel 97–2003 workbooks (.xls, BIFF) through FreeXL: sheet names in
// workbook order, integers, numbers, text and dates with their cell types.
// FreeXL gives nothing for formula cells: their values are the results the
// workbook saved with them, read from its BIFF8 stream beside FreeXL.

#include "BiffFormulas.h"
#include "SheetReader.h"

class XlsReader : public SheetReader
{
public:
    XlsReader() = default;
    ~XlsReader() override;
    XlsReader(const XlsReader&) = delete;
    XlsReader& operator=(const XlsReader&) = delete;

    bool open(const QString& path) override;
    Read readRows(int sheet, const RowSink& sink) override;

private:
    void close();
    bool openFormulas(const QString& path);

    const void* m_handle = nullptr;
    QByteArray m_stream; // the BIFF8 workbook stream, empty for older workbooks
    BiffFormulas::Workbook m_workbook;
    QVector<qint64> m_formulaOffsets; // per sheet, where its records begin; -1 when unknown
};
