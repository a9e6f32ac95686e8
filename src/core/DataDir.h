#pragma once

// The data folder "db": the result store, INI settings, text lists and the map
// folder "db/map". Every file name the program uses is relative to it. It lies
// beside the program, or in the user's data folder when the program is
// installed where it cannot write (see choose()).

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

    // The folder whose "db" the program uses: the program's own folder when a
    // writable "db" is there (a portable copy keeps its data beside it), else
    // the user's data folder (an installed program cannot write beside itself).
    static QString choose(const QString& programDir, const QString& userDataDir);

private:
    QString m_appDir;
    QString m_path;
};
