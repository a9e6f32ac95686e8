#pragma once

// Reads Excel 97–2003 workbooks (.xls, BIFF) through FreeXL: sheet names in
// workbook order, integers, numbers, text and dates with their cell types.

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

    const void* m_handle = nullptr;
};
