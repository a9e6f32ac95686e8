#include "RunFileNames.h"

#include <QFileInfo>

RunFileNames::RunFileNames(const QString& folder, const QStringList& extensions, bool keepExisting)
    : m_folder(folder)
    , m_extensions(extensions)
    , m_keepExisting(keepExisting)
{
}

bool RunFileNames::taken(const QString& candidate) const
{
    if (m_given.contains(candidate.toCaseFolded()))
        return true;
    if (!m_keepExisting)
        return false;
    for (const QString& extension : m_extensions)
        if (QFileInfo::exists(m_folder + candidate + extension))
            return true;
    return false;
}

QString RunFileNames::claim(const QString& base)
{
    QString candidate = base;
    // "a (2)" may have been given out as a name of its own: the count goes on past it.
    for (int n = 2; taken(candidate); ++n)
        candidate = base + QStringLiteral(" (%1)").arg(n);
    m_given.insert(candidate.toCaseFolded());
    return candidate;
}
