#pragma once

// INI files of the data folder: "[section]" lines, then "key=value" lines, GBK
// (GB18030 beyond it) with CR LF. Sections and keys match without regard to letter case. A missing file,
// section or key gives the caller's default; writing a key keeps every other
// section, key and line of the file.

#include "Failure.h"

#include <QString>
#include <QStringList>
#include <QVector>

class IniFile
{
public:
    // Reads the file at once; a missing or unreadable file reads as empty.
    explicit IniFile(const QString& path);

    bool exists() const { return m_exists; }

    QString value(const QString& section, const QString& key, const QString& defaultValue = QString()) const;
    bool contains(const QString& section, const QString& key) const;
    // Any non-zero integer is true; text that is not an integer gives the default.
    bool boolValue(const QString& section, const QString& key, bool defaultValue) const;
    int intValue(const QString& section, const QString& key, int defaultValue) const;
    QStringList keys(const QString& section) const;

    void setValue(const QString& section, const QString& key, const QString& value);
    void setBool(const QString& section, const QString& key, bool value);
    void removeSection(const QString& section);

    // Writes the whole file back.
    Outcome save();

    // Reads the file, sets one key and writes it back: the usual one-value write.
    static Outcome write(const QString& path, const QString& section, const QString& key, const QString& value);
    static Outcome writeBool(const QString& path, const QString& section, const QString& key, bool value);

private:
    struct Line
    {
        QString text; // the line as read, for lines that are neither section nor key
        QString key;  // set for "key=value" lines
        QString value;
    };
    struct Section
    {
        QString name; // empty for lines before the first section
        QVector<Line> lines;
    };

    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);
    const Line* findKey(const QString& section, const QString& key) const;

    QString m_path;
    bool m_exists = false;
    QVector<Section> m_sections;
};
