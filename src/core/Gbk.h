#pragma once

// Text in the data folder is held in the Chinese Windows code page (GBK), as the
// files of earlier versions of the program were. This module is the one place
// that converts between it and Qt's Unicode strings.

#include <QByteArray>
#include <QString>

namespace Gbk {

// Encodes text as GBK. A character that GBK cannot hold becomes "?" and sets
// *lossy (when given) to true.
QByteArray encode(const QString& text, bool* lossy = nullptr);
// Appends the GBK bytes of `text` to `out`; returns false when a character
// could not be held (it is written as "?").
bool appendEncoded(QByteArray& out, QStringView text);

// Decodes GBK bytes. Bytes that are not valid GBK (including a lead byte cut off
// at the end) set *ok (when given) to false; they decode to U+FFFD.
QString decode(const QByteArray& bytes, bool* ok = nullptr);

} // namespace Gbk
