/*
 * Converts map colours held as 0x00BBGGRR values to and from their text forms and QColor, taking
 * the low byte as red. colourText and parse share one name table, so a named value prints as its
 * name and reads back to the same value.
 */
#include "MapColour.h"

#include <array>
#include <utility>

namespace MapColour {

namespace {
using Named = std::pair<const char*, quint32>;
// Both lookups scan this table in order and stop at the first match.
constexpr std::array<Named, 20> names{{
    {"clBlack", 0x000000},      {"clMaroon", 0x000080},  {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000},       {"clPurple", 0x800080},  {"clTeal", 0x808000},  {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},     {"clRed", 0x0000FF},     {"clLime", 0x00FF00},  {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},       {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},  {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
}};

QString hexByte(quint32 byte)
{
    return QStringLiteral("%1").arg(byte & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}
} // namespace

QString rgbHex(quint32 value)
{
    // The bytes come out reversed: 0x0009FF09 gives "09", then "FF", then "09", so the result is
    // "09FF09".
    return hexByte(value) + hexByte(value >> 8) + hexByte(value >> 16);
}

QString colourText(quint32 value)
{
    for (const auto& [name, named] : names) {
        if (named == value)
            return QLatin1String(name);
    }
    return QLatin1Char('$') + QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<quint32> parse(const QString& text)
{
    const QString t = text.trimmed();
    for (const auto& [name, named] : names) {
        if (t.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return named;
    }
    bool ok = false;
    // Only a "$" prefix means hex, and bare text is read as decimal, so "FF" fails.
    const qulonglong value = t.startsWith(QLatin1Char('$')) ? t.mid(1).toULongLong(&ok, 16) : t.toULongLong(&ok, 10);
    // colourText can print values that parse refuses, such as "$01000000".
    if (!ok || value > 0xFFFFFF)
        return std::nullopt;
    return quint32(value);
}

QColor toColor(quint32 value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

quint32 fromColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return quint32(rgb.red()) | (quint32(rgb.green()) << 8) | (quint32(rgb.blue()) << 16);
}

} // namespace MapColour
