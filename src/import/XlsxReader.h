#pragma once

// Reads .xlsx and .xlsm workbooks (Office Open XML) as they stream out of the
// zip: the sheets in workbook order through the workbook's relationships,
// shared strings (held compactly, one text buffer), inline strings and
// rich-text runs, numbers as their shortest text, booleans, formula results,
// and dates by the cell's number format. Cells are placed by their reference,
// so sparse rows and cells keep their columns.

#include "SheetReader.h"
#include "ZipArchive.h"

#include <QHash>
#include <QVector>

class QXmlStreamReader;

class XlsxReader : public SheetReader
{
public:
    bool open(const QString& path) override;
    Read readRows(int sheet, const RowSink& sink) override;

private:
    bool readRelationships(const QString& part, QHash<QString, QString>* targets, QHash<QString, QString>* types);
    bool readStyles(const QString& part);
    bool readSharedStrings();
    QString sharedString(qint64 index) const;
    QString cellText(QStringView type, int style, const QByteArray& value) const;
    bool failXml(const QString& part, const QXmlStreamReader& xml);

    QString m_path;
    ZipArchive m_zip;
    QStringList m_sheetParts;
    QString m_sharedStringsPart;
    bool m_sharedStringsRead = false;
    QString m_strings;              // every shared string, one after another
    QVector<qint64> m_stringStarts; // where each begins in m_strings, and the end
    QVector<bool> m_dateStyles;     // per cell format: a date format
    bool m_from1904 = false;
};
