#pragma once

// The file names one map run has given out, so that every row gets a file of
// its own: a base name given out before in the run comes back as "name (2)",
// then "name (3)" and so on (compared without regard to letter case, as the
// file systems of most users' machines compare names). Files from earlier runs
// are replaced as before, except where the run names its files by the time:
// such a name stands for a new file, so one that exists already in the folder
// is passed over as well.

#include <QSet>
#include <QString>
#include <QStringList>

class RunFileNames
{
public:
    // `folder` (ending in "/") and `extensions` (".jpg", "_p.jpg", …) name the
    // files a base name stands for; `keepExisting` passes over a base name one
    // of whose files is in the folder already.
    RunFileNames(const QString& folder, const QStringList& extensions, bool keepExisting);

    // The base name for the next file: `base`, or `base` with the first free " (n)".
    QString claim(const QString& base);

private:
    bool taken(const QString& candidate) const;

    QString m_folder;
    QStringList m_extensions;
    bool m_keepExisting;
    QSet<QString> m_given; // case-folded
};
