#pragma once

// Reads OpenDocument spreadsheets (.ods, LibreOffice's own format) from the
// zip's content.xml as it streams: sheets in document order, cells by their
// value type (numbers, dates, booleans, text with its spaces, tabs and line
// breaks), repeated rows and columns. Repeats of empty rows and cells are
// counted, not expanded, so the million empty rows LibreOffice writes at the
// end of a sheet cost nothing.

#include "SheetReader.h"
#include "ZipArchive.h"

class QXmlStreamReader;

class OdsReader : public SheetReader
{
public:
    bool open(const QString& path) override;
    Read readRows(int sheet, const RowSink& sink) override;

private:
    bool failXml(const QXmlStreamReader& xml);

    ZipArchive m_zip;
};
