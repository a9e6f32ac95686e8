/*
 * Sets up a temporary program folder: the constructor makes db/ and by default copies the empty
 * result store in; the helpers read and write named files under db/, as raw bytes or as lists in
 * TextList's encoding.
 */
#include "TempAppDir.h"

#include "TestConfig.h"
#include "core/TextList.h"

#include <QDir>
#include <QFile>

TempAppDir::TempAppDir(Store store)
{
    // db/ must exist before installStore, because the copy needs its target folder.
    QDir().mkpath(dbPath());
    if (store == WithStore)
        installStore();
}

bool TempAppDir::installStore() const
{
    // QFile::copy does not overwrite, so an earlier db.dat is removed first.
    QFile::remove(file(QStringLiteral("db.dat")));
    if (!QFile::copy(QStringLiteral(REVIV_DB_TEMPLATE), file(QStringLiteral("db.dat"))))
        return false;
    // QFile::copy carries the template's permissions over; owner read and write let the program
    // write to its store.
    return QFile::setPermissions(file(QStringLiteral("db.dat")), QFile::ReadOwner | QFile::WriteOwner);
}

void TempAppDir::writeBytes(const QString& name, const QByteArray& bytes) const
{
    QFile f(file(name));
    // A file that cannot be opened is left as it is, and nothing is reported.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QByteArray TempAppDir::readBytes(const QString& name) const
{
    QFile f(file(name));
    // A missing or unreadable file reads as an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TempAppDir::writeList(const QString& name, const QStringList& items) const
{
    writeBytes(name, TextList::encode(items));
}

QStringList TempAppDir::readList(const QString& name) const
{
    return TextList::decode(readBytes(name));
}

void TempAppDir::setServiceHost(const QString& hostPort) const
{
    writeBytes(QStringLiteral("service.ini"), QByteArray("[set]\r\nhost=") + hostPort.toLatin1() + "\r\n");
}
