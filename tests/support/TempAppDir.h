#pragma once

// A fresh program folder for one test: a temporary directory with db/ and,
// unless asked otherwise, an empty result store db/db.dat made by the build.
// Helpers read and write its data files in the program's own encoding.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class TempAppDir
{
public:
    enum Store { WithStore, WithoutStore };
    explicit TempAppDir(Store store = WithStore);

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString dbPath() const { return m_dir.path() + QStringLiteral("/db"); }
    QString file(const QString& name) const { return dbPath() + QLatin1Char('/') + name; }

    bool installStore() const; // copies the empty result store in
    void writeBytes(const QString& name, const QByteArray& bytes) const;
    QByteArray readBytes(const QString& name) const;
    void writeList(const QString& name, const QStringList& items) const; // GBK, CR LF
    QStringList readList(const QString& name) const;
    // Points the program at the simulator through db/service.ini.
    void setServiceHost(const QString& hostPort) const;

private:
    QTemporaryDir m_dir;
};
