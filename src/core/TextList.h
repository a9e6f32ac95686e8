#pragma once

// Text list files of the data folder: one item per line, CR LF after every line,
// GBK (GB18030 for what GBK lacks, see Gbk.h), no byte-order mark. Loading
// replaces a whole list with the file's lines in order (empty lines are items);
// saving rewrites the whole file.

#include "Failure.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace TextList {

// Lines handed out one at a time, so that a list of a million lines is written
// without a second copy of it: a source calls the sink once per line, in order.
using LineSink = std::function<void(QStringView)>;
using LineSource = std::function<void(const LineSink&)>;

// Reads the file's lines. A line break may be CR LF, LF or CR; a break at the
// very end does not start another item. A UTF-8 or UTF-16 byte-order mark
// (a list saved by another editor) is honoured; otherwise the text is GBK or GB18030. A
// failure names the file and the reason.
Outcome load(const QString& path, QStringList* items);

// Writes every item followed by CR LF, replacing the file in one step so that a
// failed write never leaves half a list behind.
Outcome save(const QString& path, const QStringList& items);
Outcome save(const QString& path, const LineSource& lines);

// The file a list chosen under `name` is saved to: `name` with ".txt" added
// unless it ends in ".txt" already (in any letter case).
QString withTextSuffix(const QString& name);

// An entry of a list is one line: a line break inside a text (a workbook
// cell's Alt+Enter, a quoted CSV field, a typed or pasted text, a stored row
// sent again) becomes one space. CR LF is one break; a lone CR or LF, a
// vertical tab, a form feed, NEL, U+2028 and U+2029 are one break each. Every
// way into a list passes its lines through here (TextListModel stores nothing
// else), so a list file read back has exactly the lines that were written.
bool isLineBreak(QChar c);
bool hasLineBreak(QStringView text);
QString oneLine(QStringView text);

// The bytes save() writes.
QByteArray encode(const QStringList& items);
QStringList decode(const QByteArray& bytes);
// The lines of a text: breaks as load() reads them.
QStringList lines(const QString& text);

} // namespace TextList
