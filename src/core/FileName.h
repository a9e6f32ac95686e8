#pragma once

#include <QString>

namespace FileName {

// `name` with `suffix` (".xlsx") added unless it ends with it already, in any
// letter case: a name typed with its extension keeps it once.
inline QString withSuffix(const QString& name, const QString& suffix)
{
    return name.endsWith(suffix, Qt::CaseInsensitive) ? name : name + suffix;
}

} // namespace FileName
