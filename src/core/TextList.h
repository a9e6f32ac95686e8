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

// The bytes save() writes.
QByteArray encode(const QStringList& items);
QStringList decode(const QByteArray& bytes);
// The lines of a text: breaks as load() reads them.
QStringList lines(const QString& text);

} // namespace TextList
