#pragma once

// Text in the data folder is held in the Chinese Windows code page (GBK), as the
// files of earlier versions of the program were, extended to GB18030 for the
// characters GBK cannot hold: every GBK character keeps its GBK bytes, so files
// from other tools and older versions read the same, and any other character
// (a rare ideograph such as 䢺 or 𠮷) is written as its GB18030 four-byte code
// instead of "?". This module is the one place that converts between these bytes
// and Qt's Unicode strings.
//
// GB18030 gives a two-byte code to a few dozen characters (CJK radicals such as
// ⺁, ḿ, the ideographic description characters) that GBK spends on private-use
// characters. Here those codes keep their GBK meaning, and the characters take
// the four-byte code GB18030 gives the private-use partner, so that every string
// survives a write and a read.

#include <QByteArray>
#include <QString>

namespace Gbk {

// Encodes text. Every character can be written; an unpaired surrogate becomes
// "?" and sets *lossy (when given) to true.
QByteArray encode(const QString& text, bool* lossy = nullptr);
// Appends the bytes of `text` to `out`; returns false when a character could
// not be held (it is written as "?").
bool appendEncoded(QByteArray& out, QStringView text);

// The character (one UTF-16 unit) has a one- or two-byte GBK code. Readers
// that know only GBK (a document declaring code page 936) read nothing else.
bool holds(char16_t unit);

// Decodes bytes. Bytes that are not valid (including a character cut off at the
// end) set *ok (when given) to false; they decode to U+FFFD.
QString decode(const QByteArray& bytes, bool* ok = nullptr);

} // namespace Gbk
