#pragma once

// Spreadsheet workbooks of a grid: the first sheet holds the title row and the
// data rows, every filled column formatted as text so coordinates and codes
// keep every digit; no footer, no colours. An .xlsx is written directly (one
// row at a time, in constant memory); an .xls is a genuine Excel 97-2003 file
// converted from it by the spreadsheet application (LibreOffice), when one is
// installed, in the background while the window goes on.

#include "ExportSheet.h"

#include <QString>

#include <functional>

class QObject;
struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace SpreadsheetWriter {

// Called after row k of n was written; false cancels (what was written is saved).
using Progress = std::function<bool(qint64 k, qint64 n)>;

// An .xlsx written a row at a time, so a job can write it in chunks between
// which the event loop runs. The file is complete once close() has run (the
// destructor closes it as well).
class XlsxWriter
{
public:
    XlsxWriter() = default;
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    // Starts the workbook with the title row.
    Outcome open(const QString& path, const ExportSheet& sheet);
    Outcome writeRow(const QStringList& cells);
    Outcome close();

private:
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_worksheet = nullptr;
    lxw_format* m_text = nullptr;
    qint64 m_row = 1;
    QByteArray m_tmpDir;
};

Outcome writeXlsx(const QString& path, const ExportSheet& sheet, const ExportRowFeed& rows, qint64 rowCount,
                  const Progress& progress);

// The spreadsheet application that can write .xls, or empty when none is installed.
QString application();
// Test support: pretend this is (or, with an empty path, that there is no) spreadsheet application.
void setApplicationForTests(const QString& path);

// Converts an .xlsx into an .xls at `xlsPath` with the spreadsheet application,
// without waiting for it: the application is started and this returns at once;
// `done` gets the result from the event loop once the application has ended,
// or once `timeoutMs` have passed (the application is then stopped). When
// `context` goes first, the application is stopped and `done` not called.
using Done = std::function<void(const Outcome& result)>;
constexpr int ConvertTimeoutMs = 10 * 60 * 1000;
void convertToXls(const QString& xlsxPath, const QString& xlsPath, QObject* context, const Done& done,
                  int timeoutMs = ConvertTimeoutMs);

} // namespace SpreadsheetWriter
