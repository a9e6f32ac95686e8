/*
 * Reads streams out of a compound document file. open() parses the header, builds the sector
 * allocation table from the header's list and its extension chain, reads the directory and the
 * mini allocation table. readStream() then finds a stream among the root's children and gathers
 * its bytes sector by sector. Every sector read goes through readSector, which checks the number
 * against m_sectorCount, and every chain walk flags the sectors it has taken. Failures store a
 * reason in m_error through fail and return false. readStream relies on m_fat, m_miniFat and
 * m_entries, which only open() fills.
 */
#include "CompoundFile.h"

#include <QtEndian>

#include <cstring>

namespace {

// These table values end a chain and mark an absent directory link. m_sectorCount is capped below
// both, so no valid sector number equals them.
constexpr quint32 endOfChain = 0xFFFFFFFE;
constexpr quint32 noEntry = 0xFFFFFFFF;
constexpr int headerSize = 512;
constexpr int headerFatEntries = 109;
// A 512-byte sector holds four directory entries and a 4096-byte sector holds 32.
constexpr int entrySize = 128;
// A stream is read whole into one byte array.
constexpr qint64 maxStream = 0x7FFF0000;

// Every number in the file is little-endian, and these helpers read it the same way on any host.
quint16 u16(const char* p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 u32(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}

} // namespace

const QByteArray& CompoundFile::signature()
{
    static const QByteArray bytes("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    return bytes;
}

// Keeps the reason for errorString() and returns false, so callers can write return fail(...).
bool CompoundFile::fail(const QString& reason)
{
    m_error = reason;
    return false;
}

// Sector n begins at (n + 1) times the sector size, because the header fills the first
// sector-sized slot: with 512-byte sectors, sector 3 starts at byte 2048. `out` must hold
// m_sectorSize bytes.
bool CompoundFile::readSector(quint32 sector, char* out)
{
    // The count check comes before the seek, so a sector number read from the file never leads
    // past the sectors the file holds.
    if (sector >= m_sectorCount)
        return fail(QStringLiteral("复合文档已损坏：扇区 %1 超出文件").arg(sector));
    if (!m_file.seek(qint64(sector + 1) * m_sectorSize))
        return fail(QStringLiteral("读取文件出错：%1").arg(m_file.errorString()));
    const qint64 read = m_file.read(out, m_sectorSize);
    if (read < 0)
        return fail(QStringLiteral("读取文件出错：%1").arg(m_file.errorString()));
    // The last sector of a file may be cut short; the rest reads as zeros.
    std::memset(out + read, 0, size_t(m_sectorSize - read));
    return true;
}

// Follows `table` from `first` until `count` sectors are collected. It fails when the chain ends
// early, points outside the table or the first `limit` sectors, or comes back to a sector already
// taken. Links after the last wanted sector are not followed.
bool CompoundFile::chain(const QVector<quint32>& table, quint32 first, quint32 count, qint64 limit,
                         QVector<quint32>* sectors)
{
    sectors->clear();
    // One flag per sector that may be taken. Capping at `limit` keeps mini chains inside the
    // small-stream area and big chains inside the file.
    QVector<bool> seen(qMin<qint64>(limit, table.size()), false);
    quint32 sector = first;
    while (quint32(sectors->size()) < count) {
        if (sector == endOfChain)
            return fail(QStringLiteral("复合文档已损坏：数据流比记录的短"));
        if (sector >= quint32(seen.size()))
            return fail(QStringLiteral("复合文档已损坏：扇区 %1 超出文件").arg(sector));
        if (seen.at(sector))
            return fail(QStringLiteral("复合文档已损坏：扇区链循环"));
        seen[sector] = true;
        sectors->append(sector);
        sector = table.at(sector);
    }
    return true;
}

// Earlier tables are dropped first, so a second open never mixes the tables of two files.
bool CompoundFile::open(const QString& path)
{
    m_file.close();
    m_fat.clear();
    m_miniFat.clear();
    m_entries.clear();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法打开文件：%1").arg(m_file.errorString()));
    char header[headerSize];
    if (m_file.read(header, headerSize) != headerSize || QByteArray(header, 8) != signature())
        return fail(QStringLiteral("不是复合文档"));
    const quint16 sectorShift = u16(header + 0x1E);
    const quint16 miniShift = u16(header + 0x20);
    // Only 512- or 4096-byte sectors (shift 9 or 12) and 64-byte mini sectors (shift 6) are
    // accepted.
    if ((sectorShift != 9 && sectorShift != 12) || miniShift != 6 || u16(header + 0x1C) != 0xFFFE)
        return fail(QStringLiteral("复合文档的文件头已损坏"));
    m_sectorSize = 1u << sectorShift;
    m_miniSectorSize = 1u << miniShift;
    m_miniCutoff = u32(header + 0x38);
    const qint64 fileSize = m_file.size();
    // Counts the sectors after the header, including a last one cut short. A 2660-byte file with
    // 512-byte sectors gives (2148 + 511) / 512 = 5.
    m_sectorCount =
        quint32(qMin<qint64>((qMax<qint64>(fileSize - m_sectorSize, 0) + m_sectorSize - 1) / m_sectorSize, 0xFFFFFFF0));

    // Where the allocation table lies: 109 sector numbers in the header, the
    // rest in a chain of extension sectors.
    const quint32 fatSectors = u32(header + 0x2C);
    // Each allocation sector must lie in the file, so there cannot be more of them than file
    // sectors. This also bounds the reserve below.
    if (fatSectors > m_sectorCount)
        return fail(QStringLiteral("复合文档已损坏：分配表比文件大"));
    QVector<quint32> fatList;
    for (int i = 0; i < headerFatEntries && quint32(fatList.size()) < fatSectors; ++i)
        fatList.append(u32(header + 0x4C + 4 * i));
    const quint32 perSector = m_sectorSize / 4;
    QByteArray sector(int(m_sectorSize), Qt::Uninitialized);
    quint32 extension = u32(header + 0x44);
    // Flags each extension sector taken, so a looping extension chain fails instead of running
    // forever.
    QVector<bool> seenExtension(int(m_sectorCount), false);
    while (quint32(fatList.size()) < fatSectors) {
        if (extension >= m_sectorCount || seenExtension.at(extension))
            return fail(QStringLiteral("复合文档已损坏：分配表的扩展扇区无效"));
        seenExtension[extension] = true;
        if (!readSector(extension, sector.data()))
            return false;
        // The last four bytes of an extension sector link to the next one, so a 512-byte extension
        // sector adds 127 table sectors.
        for (quint32 i = 0; i + 1 < perSector && quint32(fatList.size()) < fatSectors; ++i)
            fatList.append(u32(sector.constData() + 4 * i));
        extension = u32(sector.constData() + 4 * (perSector - 1));
    }
    // Each table sector holds perSector entries (128 with 512-byte sectors), and the table is
    // indexed by sector number.
    m_fat.reserve(int(fatSectors * perSector));
    for (quint32 fatSector : fatList) {
        if (!readSector(fatSector, sector.data()))
            return false;
        for (quint32 i = 0; i < perSector; ++i)
            m_fat.append(u32(sector.constData() + 4 * i));
    }

    // The directory is read through m_fat, so the table must be built first. Its first entry must
    // be the root, whose child link and small-stream area readStream uses.
    if (!readDirectory(u32(header + 0x30)))
        return false;
    if (m_entries.isEmpty() || m_entries.first().type != 5)
        return fail(QStringLiteral("复合文档已损坏：没有根目录"));

    const quint32 miniFatSectors = u32(header + 0x40);
    QVector<quint32> sectors;
    // With no mini table sectors, m_miniFat stays empty, and readStream then fails for any
    // non-empty stream below the cutoff.
    if (miniFatSectors > 0) {
        if (!chain(m_fat, u32(header + 0x3C), miniFatSectors, m_sectorCount, &sectors))
            return false;
        for (quint32 s : sectors) {
            if (!readSector(s, sector.data()))
                return false;
            for (quint32 i = 0; i < perSector; ++i)
                m_miniFat.append(u32(sector.constData() + 4 * i));
        }
    }
    return true;
}

// Appends every 128-byte slot of every directory sector, unused ones included, so entry indexes
// match the child, left and right links.
bool CompoundFile::readDirectory(quint32 first)
{
    // The directory has no recorded length: its chain ends where the table says.
    QVector<bool> seen(int(m_sectorCount), false);
    QByteArray sector(int(m_sectorSize), Qt::Uninitialized);
    for (quint32 s = first; s != endOfChain;) {
        // The m_fat size check guards m_fat.at(s) at the end of the loop.
        if (s >= m_sectorCount || s >= quint32(m_fat.size()) || seen.at(s))
            return fail(QStringLiteral("复合文档已损坏：目录扇区无效"));
        seen[s] = true;
        if (!readSector(s, sector.data()))
            return false;
        for (quint32 offset = 0; offset + entrySize <= m_sectorSize; offset += entrySize) {
            const char* p = sector.constData() + offset;
            Entry entry;
            // The name length is in bytes and counts the closing zero, capped at the 64-byte name
            // field: 18 bytes give 8 characters, and 0 gives none.
            const int nameBytes = qMin<int>(u16(p + 0x40), 64);
            const int chars = qMax(nameBytes / 2 - 1, 0); // without the closing zero
            for (int i = 0; i < chars; ++i)
                entry.name.append(QChar(u16(p + 2 * i)));
            entry.type = quint8(p[0x42]);
            entry.left = u32(p + 0x44);
            entry.right = u32(p + 0x48);
            entry.child = u32(p + 0x4C);
            entry.start = u32(p + 0x74);
            // Version 3 files may leave garbage in the size's high half.
            entry.size = m_sectorSize == 512 ? u32(p + 0x78) : qFromLittleEndian<quint64>(p + 0x78);
            m_entries.append(entry);
        }
        s = m_fat.at(s);
    }
    return true;
}

// Searches only the root's direct children, never descending into storages. Only stream entries
// (type 2) match, and it returns the entry index or -1.
int CompoundFile::findChild(const QString& name) const
{
    // The root's children form a tree by left and right links; each entry is
    // visited at most once, whatever the links say.
    QVector<bool> seen(m_entries.size(), false);
    // m_entries must not be empty; readStream checks this before calling.
    QVector<quint32> pending{m_entries.first().child};
    while (!pending.isEmpty()) {
        const quint32 at = pending.takeLast();
        // A noEntry link and an out-of-range link from a broken file are both skipped.
        if (at == noEntry || at >= quint32(m_entries.size()) || seen.at(int(at)))
            continue;
        seen[int(at)] = true;
        const Entry& entry = m_entries.at(int(at));
        if (entry.type == 2 && entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return int(at);
        pending.append(entry.left);
        pending.append(entry.right);
    }
    return -1;
}

// Streams at or above the mini cutoff come from whole sectors through m_fat. Smaller ones come
// from 64-byte pieces of the small-stream area through m_miniFat. Either way only entry.size bytes
// are kept.
bool CompoundFile::readStream(const QString& name, QByteArray* bytes)
{
    bytes->clear();
    if (m_entries.isEmpty())
        return fail(QStringLiteral("复合文档没有打开"));
    const int at = findChild(name);
    if (at < 0)
        return fail(QStringLiteral("复合文档中没有 %1").arg(name));
    const Entry& entry = m_entries.at(at);
    // Both size checks come before the narrowing to int, so `size` fits and the reserve is bounded
    // by the file.
    if (entry.size > quint64(m_file.size()))
        return fail(QStringLiteral("复合文档已损坏：%1 比文件大").arg(name));
    if (entry.size > quint64(maxStream))
        return fail(QStringLiteral("%1 太大，无法读取").arg(name));
    const int size = int(entry.size);
    QVector<quint32> sectors;
    QByteArray sector(int(m_sectorSize), Qt::Uninitialized);
    if (entry.size >= m_miniCutoff) {
        // The count is rounded up: a 5000-byte stream with 512-byte sectors takes 10 sectors, and
        // the last one appends only 5000 - 4608 = 392 bytes.
        const quint32 count = quint32((entry.size + m_sectorSize - 1) / m_sectorSize);
        if (!chain(m_fat, entry.start, count, m_sectorCount, &sectors))
            return false;
        bytes->reserve(size);
        for (quint32 s : sectors) {
            if (!readSector(s, sector.data()))
                return false;
            bytes->append(sector.constData(), qMin<int>(int(m_sectorSize), size - int(bytes->size())));
        }
        return true;
    }

    // A small stream lies in the small-stream area, itself a stream of the root.
    const Entry& root = m_entries.first();
    if (root.size > quint64(m_file.size()) || root.size > quint64(maxStream))
        return fail(QStringLiteral("复合文档已损坏：小数据流区比文件大"));
    // The whole area is read first, since a small stream's mini sectors can lie anywhere in it.
    const quint32 rootCount = quint32((root.size + m_sectorSize - 1) / m_sectorSize);
    if (!chain(m_fat, root.start, rootCount, m_sectorCount, &sectors))
        return false;
    QByteArray area;
    area.reserve(int(root.size));
    for (quint32 s : sectors) {
        if (!readSector(s, sector.data()))
            return false;
        area.append(sector.constData(), qMin<int>(int(m_sectorSize), int(root.size) - int(area.size())));
    }
    const quint32 count = quint32((entry.size + m_miniSectorSize - 1) / m_miniSectorSize);
    // The limit is the number of whole mini sectors in the area, so every offset s * 64 below lies
    // inside it. A 100-byte stream takes 2 mini sectors, the second giving 36 bytes.
    if (!chain(m_miniFat, entry.start, count, area.size() / m_miniSectorSize, &sectors))
        return false;
    for (quint32 s : sectors)
        bytes->append(area.constData() + qint64(s) * m_miniSectorSize,
                      qMin<int>(int(m_miniSectorSize), size - int(bytes->size())));
    return true;
}
