#pragma once

// The data folder "db" beside the program: the result store, INI settings, text
// lists and the map folder "db/map". Every file name the program uses is
// relative to it.

#include <QString>

class DataDir
{
public:
    explicit DataDir(const QString& appDir);

    QString appDir() const { return m_appDir; }
    QString path() const { return m_path; }
    QString file(const QString& name) const { return m_path + QLatin1Char('/') + name; }
    QString mapFolder() const { return file(QStringLiteral("map")); }

    // Creates db and db/map as needed; false when that is impossible.
    bool ensureMapFolder() const;

private:
    QString m_appDir;
    QString m_path;
};
