#pragma once

// The data folder "db": the result store, INI settings, text lists and the map
// folder "db/map". Every file name the program uses is relative to it. It lies
// beside the program, or in the user's data folder when the program is
// installed where it cannot write (see choose()).

#include "Failure.h"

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

    // Where the data is kept. `appDir` is the folder whose "db" is used; it is
    // empty when a "db" beside the program holds data but cannot be written:
    // the user decides then (copy it to the user's folder, or quit), never the
    // program in silence.
    struct Choice
    {
        QString appDir;
        QString unwritable; // the "db" beside the program that cannot be written
        QString reason;     // why not
    };
    // The program's own folder when a writable "db" is there (a portable copy
    // keeps its data beside it); the user's data folder when there is no "db"
    // beside the program (an installed program) or when the user had that one
    // copied there before.
    static Choice choose(const QString& programDir, const QString& userDataDir);

    // Copies the "db" of `fromAppDir` into `toAppDir` and notes where it came
    // from, so that the next start goes on there. A "db" already in `toAppDir`
    // is kept beside it under a dated name, never overwritten.
    static Outcome copyData(const QString& fromAppDir, const QString& toAppDir);

    // The note in a copied "db" naming the folder it was copied from.
    static QString copiedFromFile() { return QStringLiteral("copiedfrom.txt"); }

private:
    QString m_appDir;
    QString m_path;
};
