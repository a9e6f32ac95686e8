#pragma once

// Text files for the import: a .txt file is a list of lines, a .csv file a
// one-sheet workbook with RFC 4180 quoting (fields in double quotes may hold
// commas, line breaks and doubled quotes). A file that is valid UTF-8, with or
// without a byte-order mark, is read as UTF-8; any other file as GB18030,
// which reads every GBK file unchanged.

#include "SheetReader.h"

class TextSheetReader : public SheetReader
{
public:
    // The text of a file's bytes, by the rule above.
    static QString decode(const QByteArray& bytes);
    // The lines of a text file (empty lines included); false with the reason.
    static bool readLines(const QString& path, QStringList* lines, QString* error);

    bool open(const QString& path) override;
    Read readRows(int sheet, const RowSink& sink) override;

private:
    QString m_path;
};
