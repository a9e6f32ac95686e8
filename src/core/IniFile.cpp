/*
 * Reads an INI file into sections that keep every line in file order, so that save() writes back
 * each comment, blank and unknown line as it was read, with only the values that changed
 * differing. Lookups go through findSection and findKey, which return the first match regardless
 * of letter case. setValue edits a matching line in place or inserts a new one. save() rebuilds
 * the text and hands it to TextList. The nameless first section holds the lines before any header.
 */
#include "IniFile.h"

#include "TextList.h"

#include <QFile>

IniFile::IniFile(const QString& path)
    : m_path(path)
{
    // The nameless section always sits at index 0, so lines before the first header have a home;
    // removeSection never touches index 0.
    m_sections.append(Section{});
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_exists = true;
    const QStringList lines = TextList::decode(file.readAll());
    for (const QString& raw : lines) {
        const QString trimmed = raw.trimmed();
        // A line such as "[ Main ]" opens section "Main". A header repeating an earlier name opens
        // a second section, which lookups never reach because the first match wins.
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            m_sections.append(Section{trimmed.mid(1, trimmed.size() - 2).trimmed(), {}});
            continue;
        }
        Line line;
        const int eq = raw.indexOf(QLatin1Char('='));
        // eq > 0 needs some text before "=": lines like "=x" or ";a=b" are kept verbatim in text
        // and never match a key.
        if (eq > 0 && !trimmed.startsWith(QLatin1Char(';'))) {
            line.key = raw.left(eq).trimmed();
            line.value = raw.mid(eq + 1).trimmed();
        } else {
            line.text = raw;
        }
        m_sections.last().lines.append(line);
    }
}

const IniFile::Section* IniFile::findSection(const QString& name) const
{
    for (const Section& s : m_sections) {
        // Skipping empty names keeps the leading nameless section unreachable, so asking for
        // section "" finds nothing.
        if (!s.name.isEmpty() && s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

IniFile::Section* IniFile::findSection(const QString& name)
{
    return const_cast<Section*>(static_cast<const IniFile*>(this)->findSection(name));
}

const IniFile::Line* IniFile::findKey(const QString& section, const QString& key) const
{
    const Section* s = findSection(section);
    if (!s)
        return nullptr;
    for (const Line& line : s->lines) {
        if (!line.key.isEmpty() && line.key.compare(key, Qt::CaseInsensitive) == 0)
            return &line;
    }
    return nullptr;
}

QString IniFile::value(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Line* line = findKey(section, key);
    return line ? line->value : defaultValue;
}

bool IniFile::contains(const QString& section, const QString& key) const
{
    return findKey(section, key) != nullptr;
}

int IniFile::intValue(const QString& section, const QString& key, int defaultValue) const
{
    const Line* line = findKey(section, key);
    if (!line)
        return defaultValue;
    bool ok = false;
    // Text that is not an integer, "abc" or "" for example, gives the default, just as a missing
    // key does.
    const int v = line->value.toInt(&ok);
    return ok ? v : defaultValue;
}

bool IniFile::boolValue(const QString& section, const QString& key, bool defaultValue) const
{
    return intValue(section, key, defaultValue ? 1 : 0) != 0;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList out;
    if (const Section* s = findSection(section)) {
        for (const Line& line : s->lines) {
            if (!line.key.isEmpty())
                out.append(line.key);
        }
    }
    return out;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    Section* s = findSection(section);
    if (!s) {
        m_sections.append(Section{section, {}});
        s = &m_sections.last();
    }
    for (Line& line : s->lines) {
        if (!line.key.isEmpty() && line.key.compare(key, Qt::CaseInsensitive) == 0) {
            line.value = value;
            return;
        }
    }
    // New keys go after the section's last key, before any trailing blank lines.
    int at = s->lines.size();
    // Example: lines [a=1, "", ""] give at = 1, so b=2 goes right after a=1 and the blank lines
    // still stand before the next header. A comment line stops the walk.
    while (at > 0 && s->lines.at(at - 1).key.isEmpty() && s->lines.at(at - 1).text.trimmed().isEmpty())
        --at;
    s->lines.insert(at, Line{QString(), key, value});
}

void IniFile::setBool(const QString& section, const QString& key, bool value)
{
    setValue(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::removeSection(const QString& section)
{
    // Stops above index 0, so the nameless section stays; walking backwards keeps indices valid
    // while removing every section of that name.
    for (int i = m_sections.size() - 1; i > 0; --i) {
        if (m_sections.at(i).name.compare(section, Qt::CaseInsensitive) == 0)
            m_sections.removeAt(i);
    }
}

Outcome IniFile::save()
{
    QStringList out;
    for (const Section& s : m_sections) {
        if (!s.name.isEmpty())
            out.append(QLatin1Char('[') + s.name + QLatin1Char(']'));
        for (const Line& line : s.lines)
            out.append(line.key.isEmpty() ? line.text : line.key + QLatin1Char('=') + line.value);
    }
    const Outcome saved = TextList::save(m_path, out);
    if (saved)
        m_exists = true;
    return saved;
}

Outcome IniFile::write(const QString& path, const QString& section, const QString& key, const QString& value)
{
    // A missing file reads as empty, so this creates a file holding only this key.
    IniFile ini(path);
    ini.setValue(section, key, value);
    return ini.save();
}

Outcome IniFile::writeBool(const QString& path, const QString& section, const QString& key, bool value)
{
    return write(path, section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
