#pragma once

// Spreadsheet workbooks of a grid: the first sheet holds the title row and the
// data rows, every filled column formatted as text so coordinates and codes
// keep every digit; no footer, no colours. An .xlsx is written directly (one
// row at a time, in constant memory); an .xls is a genuine Excel 97-2003 file
// converted from it by the spreadsheet application (LibreOffice), when one is
// installed.

#include "ExportSheet.h"

#include <QString>

namespace SpreadsheetWriter {

// Called after row k of n was written; false cancels (what was written is saved).
using Progress = std::function<bool(qint64 k, qint64 n)>;

bool writeXlsx(const QString& path, const ExportSheet& sheet, const ExportRowFeed& rows, qint64 rowCount,
               const Progress& progress, QString* error);

// The spreadsheet application that can write .xls, or empty when none is installed.
QString application();
// Test support: pretend this is (or, with an empty path, that there is no) spreadsheet application.
void setApplicationForTests(const QString& path);

// Converts an .xlsx into an .xls at `xlsPath` with the spreadsheet application.
bool convertToXls(const QString& xlsxPath, const QString& xlsPath, QString* error);

} // namespace SpreadsheetWriter
