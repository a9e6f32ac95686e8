#pragma once

// The two text forms of a map colour. A colour is held as a Windows colour
// value 0x00BBGGRR (red in the lowest byte), as the settings file has always
// stored it.
//
//   RgbHex:     "RRGGBB", uppercase, what the map service is sent.
//   ColourText: one of twenty colour names ("clRed"), else "$" and the eight
//               uppercase hex digits of the value ("$0009FF09"); reading also
//               takes a decimal number.

#include <QColor>
#include <QString>

#include <optional>

namespace MapColour {

QString rgbHex(quint32 value);
QString colourText(quint32 value);
// A name of the table (any letter case), "$"-hex or decimal; nothing for any
// other text or a value beyond 0x00FFFFFF (system colours have no RGB of their own).
std::optional<quint32> parse(const QString& text);

QColor toColor(quint32 value);
quint32 fromColor(const QColor& color);

} // namespace MapColour
