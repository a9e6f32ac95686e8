#pragma once

// Reads one stream of a compound document (the container of .xls workbooks):
// the header, the sector allocation table, the directory and the small-stream
// area. Every sector number is checked against the file and every chain against
// loops, so a broken or crafted file gives a reason, never a hang or a read
// outside the file.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVector>

class CompoundFile
{
public:
    // The first eight bytes of every compound document.
    static const QByteArray& signature();

    // Reads the header, the allocation tables and the directory; false with errorString().
    bool open(const QString& path);
    // The whole stream named `name` (any letter case) directly under the root;
    // false with errorString() when it is missing or broken.
    bool readStream(const QString& name, QByteArray* bytes);
    QString errorString() const { return m_error; }

private:
    struct Entry
    {
        QString name;
        quint8 type = 0; // 1 storage, 2 stream, 5 root
        quint32 left = 0, right = 0, child = 0;
        quint32 start = 0;
        quint64 size = 0;
    };

    bool fail(const QString& reason);
    bool readSector(quint32 sector, char* out);
    // The sectors of the chain that starts at `first` in `table`, at most `limit` of them.
    bool chain(const QVector<quint32>& table, quint32 first, quint32 count, qint64 limit, QVector<quint32>* sectors);
    bool readDirectory(quint32 first);
    int findChild(const QString& name) const;

    QFile m_file;
    quint32 m_sectorSize = 512;
    quint32 m_miniSectorSize = 64;
    quint32 m_miniCutoff = 4096;
    quint32 m_sectorCount = 0; // sectors the file holds after its header
    QVector<quint32> m_fat;
    QVector<quint32> m_miniFat;
    QVector<Entry> m_entries;
    QString m_error;
};
