/*
 * Turns a grid's rows into CSV, tab-separated text, HTML or RTF bytes in GBK. Each format is a
 * Writer subclass driven in the order begin(), row() for each row, then end(). writerFor() picks
 * the writer, and every writer sends its text through an Output that encodes and buffers it before
 * it reaches the device. write() and writeFile() drive a writer over a whole row feed in one call,
 * while FileWriter keeps the open file and its writer between calls so rows can arrive in chunks.
 * RTF alone writes its body to a temporary file first, then writes the colour and font tables it
 * collected ahead of it.
 */
#include "GridFileExport.h"

#include "core/FileErrors.h"
#include "core/Gbk.h"

#include <QFile>
#include <QIODevice>
#include <QTemporaryFile>

#include <memory>
#include <optional>

namespace GridFileExport {

namespace {

// Collects GBK bytes and hands them to the device in large pieces.
class Output
{
public:
    // The device is not owned and must outlive the Output, because the destructor still flushes
    // into it.
    explicit Output(QIODevice* device)
        : m_device(device)
    {
        // The reservation holds one full piece plus the text that pushes the buffer past Flush, so
        // ordinary rows do not make the buffer grow.
        m_buffer.reserve(Flush + 4096);
    }
    ~Output() { flush(); }

    void add(QStringView text)
    {
        Gbk::appendEncoded(m_buffer, text);
        // The check comes after the append, so a piece handed to the device can be somewhat larger
        // than 64 KiB (1 << 16 bytes).
        if (m_buffer.size() >= Flush)
            flush();
    }
    // ASCII literals go through the same GBK path as any other text.
    void addLatin1(const char* text) { add(QString::fromLatin1(text)); }
    bool flush()
    {
        // Only the first short write is recorded. The buffer is dropped either way, so later text
        // still reaches the device, but ok() stays false for good.
        if (!m_buffer.isEmpty() && m_device->write(m_buffer) != m_buffer.size() && m_ok) {
            m_ok = false;
            // The device's next write clears its error: the reason is kept from the first failure.
            m_failure = Failure{FailureKind::FileCreate, FileErrors::reasonOf(m_device->errorString(), QString())};
        }
        m_buffer.clear();
        return m_ok;
    }
    bool ok() const { return m_ok; }
    // Only when !ok().
    const Failure& failure() const { return m_failure; }

private:
    static constexpr qsizetype Flush = 1 << 16;
    QIODevice* m_device;
    QByteArray m_buffer;
    bool m_ok = true;
    Failure m_failure;
};

// Lines are separated by CR LF, not terminated by it, so the last line of a file has none.
const QString CrLf = QStringLiteral("\r\n");

QStringList titles(const ExportSheet& sheet)
{
    QStringList out;
    for (const ExportColumn& c : sheet.columns)
        out.append(c.title);
    return out;
}

// The result has one cell per column. The count column gets the number of rows written and the
// others stay empty: three columns with the second marked isCount and 120 rows give "", "120", "".
QStringList footer(const ExportSheet& sheet, qint64 rowsWritten)
{
    QStringList out;
    for (const ExportColumn& c : sheet.columns)
        out.append(c.isCount ? QString::number(rowsWritten) : QString());
    return out;
}

// Every field is quoted, whatever it holds, and a quote inside is doubled, so a"b becomes "a""b".
void appendCsvField(QString& line, const QString& text)
{
    line += QLatin1Char('"');
    if (text.contains(QLatin1Char('"'))) {
        QString doubled = text;
        doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        line += doubled;
    } else {
        line += text;
    }
    line += QLatin1Char('"');
}

QString csvLine(const QStringList& cells)
{
    QString line;
    // Each cell needs its text plus two quotes and a comma, so the reservation covers the line
    // unless quotes get doubled.
    qsizetype size = 0;
    for (const QString& cell : cells)
        size += cell.size() + 3;
    line.reserve(size);
    for (int i = 0; i < cells.size(); ++i) {
        if (i > 0)
            line += QLatin1Char(',');
        appendCsvField(line, cells.at(i));
    }
    return line;
}

// A file of the export written a row at a time: begin() before the first
// row, row() for each row, end() after the last (the footer and the closing).
class Writer
{
public:
    virtual ~Writer() = default;
    virtual void begin() = 0;
    // A false return means the output has failed or the writer takes no rows; write() hands that
    // value back to the feed.
    virtual bool row(qint64 position, const QStringList& cells) = 0;
    virtual Outcome end() = 0;
};

// Text and CSV share their shape: the title line, then CR LF before each row and the footer.
class LinesWriter : public Writer
{
public:
    LinesWriter(QIODevice* device, const ExportSheet& sheet, bool csv)
        : m_out(device)
        , m_sheet(sheet)
        , m_csv(csv)
    {
    }
    // The title line has no CR LF in front of it; every later line carries its separator in front.
    void begin() override { m_out.add(line(titles(m_sheet))); }
    bool row(qint64, const QStringList& cells) override
    {
        m_out.add(CrLf);
        m_out.add(line(cells));
        ++m_written;
        return m_out.ok();
    }
    Outcome end() override
    {
        if (m_sheet.footer) {
            m_out.add(CrLf);
            m_out.add(line(footer(m_sheet, m_written)));
        }
        // The final flush also reports any earlier failure, because ok() never turns back to true.
        if (!m_out.flush())
            return m_out.failure();
        return {};
    }

private:
    // Text cells are joined with tabs as they stand, without quoting; in CSV every cell is quoted.
    QString line(const QStringList& cells) const { return m_csv ? csvLine(cells) : cells.join(QLatin1Char('\t')); }

    Output m_out;
    // The sheet is copied, so the caller's ExportSheet need not outlive the writer.
    const ExportSheet m_sheet;
    bool m_csv;
    qint64 m_written = 0;
};

// Each channel becomes two uppercase hex digits, without "#", so (255, 128, 0) gives "FF8000".
QString rgb(const QColor& c)
{
    return QStringLiteral("%1%2%3")
        .arg(c.red(), 2, 16, QLatin1Char('0'))
        .arg(c.green(), 2, 16, QLatin1Char('0'))
        .arg(c.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

// The text is escaped by htmlText() and set in the sheet's font face and point size, always in
// black.
QString htmlFont(const ExportSheet& sheet, const QString& text)
{
    return QStringLiteral("<FONT STYLE=\"font-family: %1; font-size: %2pt; color: #000000\">%3</FONT>")
        .arg(sheet.fontFace)
        .arg(sheet.fontPoints)
        .arg(htmlText(text));
}

class HtmlWriter : public Writer
{
public:
    HtmlWriter(QIODevice* device, const ExportSheet& sheet)
        : m_out(device)
        , m_sheet(sheet)
    {
    }
    void begin() override
    {
        for (const QString& line :
             {QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">"), QStringLiteral("<HTML>"),
              QStringLiteral("<HEAD>"), QStringLiteral("<TITLE>"), m_sheet.gridName, QStringLiteral("</TITLE>"),
              QStringLiteral("</HEAD>"), QStringLiteral("<BODY>")}) {
            m_out.add(line);
            m_out.add(CrLf);
        }
        // A raised frame draws one-pixel borders with no gap between cells; otherwise the cells
        // are borderless and one pixel apart.
        const QString frame = m_sheet.raisedFrame ? QStringLiteral("BORDER=1 CELLSPACING=0 CELLPADDING=1")
                                                  : QStringLiteral("BORDER=0 CELLSPACING=1 CELLPADDING=1");
        m_out.add(QStringLiteral("<TABLE %1 BGCOLOR=#%2>").arg(frame, rgb(m_sheet.windowColor)) + CrLf + CrLf);

        m_out.add(QStringLiteral("<TR>") + CrLf);
        for (const ExportColumn& c : m_sheet.columns)
            m_out.add(
                QStringLiteral("  <TD WIDTH=%1 ALIGN=\"CENTER\">%2</TD>").arg(c.width).arg(htmlFont(m_sheet, c.title))
                + CrLf);
        m_out.add(QStringLiteral("</TR>") + CrLf);
    }
    bool row(qint64 position, const QStringList& cells) override
    {
        // Row colours alternate by position: odd positions take the sheet's tint and even ones are
        // white, so position 0 is white and position 1 is tinted.
        tableRow(cells, position % 2 == 1 ? m_sheet.tint : QColor(Qt::white));
        ++m_written;
        return m_out.ok();
    }
    Outcome end() override
    {
        // The footer row stands on the window colour, the same colour as the table background.
        if (m_sheet.footer)
            tableRow(footer(m_sheet, m_written), m_sheet.windowColor);
        for (const char* end : {"</TABLE>", "</BODY>", "</HTML>"}) {
            m_out.addLatin1(end);
            m_out.add(CrLf);
        }
        if (!m_out.flush())
            return m_out.failure();
        return {};
    }

private:
    void tableRow(const QStringList& cells, const QColor& background)
    {
        m_out.add(QStringLiteral("<TR>") + CrLf);
        // Cells are taken by column index. cells.value(i) gives an empty string when a row is
        // short, and htmlText() turns that into "&nbsp", so every row has one cell per column.
        for (int i = 0; i < m_sheet.columns.size(); ++i) {
            m_out.add(QStringLiteral("  <TD WIDTH=%1 ALIGN=\"LEFT\" BGCOLOR=#%2>%3</TD>")
                          .arg(m_sheet.columns.at(i).width)
                          .arg(rgb(background), htmlFont(m_sheet, cells.value(i)))
                      + CrLf);
        }
        m_out.add(QStringLiteral("</TR>") + CrLf);
    }

    Output m_out;
    const ExportSheet m_sheet;
    qint64 m_written = 0;
};

// The RTF body is written first (to a temporary file, so a million rows need no
// memory); the colour and font tables it collects then head the document.
class RtfBody
{
public:
    // m_sheet is a reference, so an RtfBody must not outlive its sheet; RtfWriter keeps that sheet
    // as its own copy.
    explicit RtfBody(const ExportSheet& sheet, Output& out)
        : m_sheet(sheet)
        , m_out(out)
    {
        // This fixes colour indices 0 to 2: black for text and borders, then white, then the
        // button face. Colours met later are appended after them.
        m_colors = {Qt::black, Qt::white, sheet.buttonFace};
        int right = 0;
        for (const ExportColumn& c : sheet.columns) {
            // Right edges are cumulative and in twips: at 96 dpi, widths of 96 and 48 pixels give
            // edges of 1440 and 2160.
            right += int(c.width * 1440.0 / sheet.dpi);
            m_rights.append(right);
        }
    }

    void row(const QStringList& cells, const QColor& background)
    {
        m_out.add(QStringLiteral("\\trowd\\trgaph40") + CrLf);
        // The background is looked up once per row, so a new colour enters the colour table before
        // any cell uses it.
        const int back = colorIndex(background);
        for (int i = 0; i < m_sheet.columns.size(); ++i) {
            for (const char* side : {"l", "t", "b", "r"})
                m_out.add(QStringLiteral("\\clbrdr%1\\brdrs\\brdrcf0").arg(QLatin1String(side)) + CrLf);
            // The cell's background as a background colour: a 100 % shading in a
            // pattern colour (\clshdng10000\clcfpat) comes out black in LibreOffice.
            m_out.add(QStringLiteral("\\clcbpat%1\\cellx%2").arg(back).arg(m_rights.at(i)) + CrLf);
        }
        m_out.add(QStringLiteral("{\\trrh0") + CrLf);
        for (int i = 0; i < m_sheet.columns.size(); ++i) {
            // Only the first row after setTitleRow() is centred, because the flag is cleared at
            // the end of row().
            const QString align = m_isTitle ? QStringLiteral("\\qc") : QStringLiteral("\\ql");
            // \fs takes half-points, so a 9-point font is written as 18.
            m_out.add(QStringLiteral("\\pard\\intbl{%1\\sb12\\sa12\\fs%2\\f%3\\cf%4\\cb%5 %6\\cell}")
                          .arg(align)
                          .arg(m_sheet.fontPoints * 2)
                          .arg(fontIndex(m_sheet.fontFace))
                          .arg(colorIndex(Qt::black))
                          .arg(back)
                          .arg(rtfText(cells.value(i)))
                      + CrLf);
        }
        m_out.add(QStringLiteral("\\pard\\intbl\\row}") + CrLf);
        m_isTitle = false;
    }

    void setTitleRow() { m_isTitle = true; }

    // This must run after the body is complete, since only then are all colours and fonts known.
    // The brace opened here is closed by the "}" that RtfWriter::end() writes last.
    QString header() const
    {
        QString h = QStringLiteral("{\\rtf0\\ansi\\ansicpg936") + CrLf + QStringLiteral("{\\colortbl");
        for (const QColor& c : m_colors)
            h += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c.red()).arg(c.green()).arg(c.blue());
        h += QStringLiteral("}") + CrLf + QStringLiteral("{\\fonttbl");
        for (int i = 0; i < m_fonts.size(); ++i)
            h += QStringLiteral("\\f%1\\fnil\\fcharset134 %2;").arg(i).arg(m_fonts.at(i));
        h += QStringLiteral("}") + CrLf;
        return h;
    }

private:
    int colorIndex(const QColor& color)
    {
        // Colours are compared by rgb(), so colours that differ only in alpha share one entry; the
        // search runs linearly over the table.
        const QRgb wanted = color.rgb();
        for (int i = 0; i < m_colors.size(); ++i) {
            if (m_colors.at(i).rgb() == wanted)
                return i;
        }
        m_colors.append(color);
        return int(m_colors.size() - 1);
    }
    int fontIndex(const QString& face)
    {
        int at = int(m_fonts.indexOf(face));
        if (at < 0) {
            m_fonts.append(face);
            at = int(m_fonts.size() - 1);
        }
        return at;
    }

    const ExportSheet& m_sheet;
    Output& m_out;
    QVector<QColor> m_colors;
    QStringList m_fonts;
    QVector<int> m_rights;
    bool m_isTitle = false;
};

Failure writeFailure(const QIODevice* device)
{
    return Failure{FailureKind::FileCreate, FileErrors::reasonOf(device->errorString(), QString())};
}

class RtfWriter : public Writer
{
public:
    RtfWriter(QIODevice* device, const ExportSheet& sheet, bool nothingMarked)
        : m_device(device)
        , m_sheet(sheet)
        , m_nothingMarked(nothingMarked)
    {
    }
    void begin() override
    {
        // A temporary-file failure is kept and returned by end(); until then row() refuses every
        // row.
        if (!m_bodyFile.open()) {
            m_failure = Failure{FailureKind::FileCreate, QStringLiteral("无法创建临时文件：")
                                                             + FileErrors::reason(m_bodyFile, m_bodyFile.fileName())};
            return;
        }
        m_body = std::make_unique<Output>(&m_bodyFile);
        m_rtf = std::make_unique<RtfBody>(m_sheet, *m_body);
        // With nothing marked there is no title row, no data rows and no footer, so only the
        // header tables and the closing brace reach the device.
        if (m_nothingMarked)
            return;
        // The title row: background in the title colour.
        m_rtf->setTitleRow();
        m_rtf->row(titles(m_sheet), m_sheet.titleColor);
    }
    bool row(qint64 position, const QStringList& cells) override
    {
        if (m_failure || m_nothingMarked)
            return false;
        m_rtf->row(cells, position % 2 == 1 ? m_sheet.tint : QColor(Qt::white));
        ++m_written;
        return m_body->ok();
    }
    Outcome end() override
    {
        if (m_failure)
            return *m_failure;
        if (!m_nothingMarked && m_sheet.footer)
            m_rtf->row(footer(m_sheet, m_written), m_sheet.windowColor);
        // The body must be flushed before it is copied back, or its last buffered piece would be
        // missing.
        if (!m_body->flush())
            return Failure{FailureKind::FileCreate, QStringLiteral("无法写入临时文件：")
                                                        + FileErrors::reason(m_bodyFile, m_bodyFile.fileName())};
        const QString header = m_rtf->header();
        // The header goes through a separate Output because it must reach the real device before
        // the body does.
        Output out(m_device);
        out.add(header);
        if (!out.flush())
            return out.failure();
        // The body is copied back raw, in 1 MiB pieces, because it is already encoded as GBK.
        m_bodyFile.seek(0);
        while (!m_bodyFile.atEnd()) {
            const QByteArray chunk = m_bodyFile.read(1 << 20);
            if (m_device->write(chunk) != chunk.size())
                return writeFailure(m_device);
        }
        if (m_device->write("}", 1) != 1)
            return writeFailure(m_device);
        return {};
    }

private:
    QIODevice* m_device;
    const ExportSheet m_sheet;
    bool m_nothingMarked;
    QTemporaryFile m_bodyFile;
    std::unique_ptr<Output> m_body;
    std::unique_ptr<RtfBody> m_rtf;
    std::optional<Failure> m_failure;
    qint64 m_written = 0;
};

// Nothing at all: a selected-rows export with no row marked, but for the RTF frame.
class NothingWriter : public Writer
{
public:
    void begin() override {}
    // Every row is refused, so a feed that honours the return value stops at once.
    bool row(qint64, const QStringList&) override { return false; }
    Outcome end() override { return {}; }
};

std::unique_ptr<Writer> writerFor(QIODevice* out, ExportFormat format, const ExportSheet& sheet, bool nothingMarked)
{
    // RTF is checked before nothingMarked, so an empty selection still gets its RTF frame, while
    // the other formats write nothing.
    if (format == ExportFormat::Rtf)
        return std::make_unique<RtfWriter>(out, sheet, nothingMarked);
    if (nothingMarked)
        return std::make_unique<NothingWriter>();
    if (format == ExportFormat::Html)
        return std::make_unique<HtmlWriter>(out, sheet);
    return std::make_unique<LinesWriter>(out, sheet, format == ExportFormat::Csv);
}

} // namespace

QString htmlText(const QString& text)
{
    // Empty text becomes a non-breaking-space entity, so an empty cell still shows.
    if (text.isEmpty())
        return QStringLiteral("&nbsp");
    QString out = text;
    // The ampersand must be replaced first; otherwise the "&" inside the other replacements would
    // be escaped a second time.
    out.replace(QLatin1Char('&'), QStringLiteral("&amp"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt"));
    out.replace(QLatin1Char('"'), QStringLiteral("&quot"));
    return out;
}

QString rtfText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // RTF's control characters get a backslash in front, so "a{b}" becomes "a\{b\}".
        if (u == '\\' || u == '{' || u == '}') {
            out += QLatin1Char('\\');
            out += c;
        } else if (Gbk::holds(u)) {
            out += c;
        } else {
            // The document declares code page 936: a character GBK lacks is
            // written as its UTF-16 unit(s), a signed number, with "?" for
            // readers that cannot show it.
            out += QStringLiteral("\\u%1?").arg(qint16(u));
        }
    }
    return out;
}

Outcome write(QIODevice* out, ExportFormat format, const ExportSheet& sheet, const ExportRowFeed& rows,
              bool nothingMarked)
{
    // begin() runs even when nothing is marked, so the RTF writer still starts its frame.
    const std::unique_ptr<Writer> writer = writerFor(out, format, sheet, nothingMarked);
    writer->begin();
    const Outcome read =
        nothingMarked ? Outcome()
                      : rows([&](qint64 position, const QStringList& cells) { return writer->row(position, cells); });
    // end() runs even after the feed failed, so the file is closed off with what was written. A
    // write failure takes precedence over the feed's own failure.
    const Outcome written = writer->end();
    if (!written)
        return written;
    return read;
}

struct FileWriter::Private
{
    // The path is kept for the text of failure messages.
    QString path;
    QFile file;
    std::unique_ptr<Writer> writer;
    std::optional<Failure> failure;
};

FileWriter::FileWriter(const QString& path, ExportFormat format, const ExportSheet& sheet, bool nothingMarked)
    : d(std::make_unique<Private>())
{
    d->path = path;
    d->file.setFileName(path);
    if (!d->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        d->failure = FileErrors::writeFailure(d->file, path);
        return;
    }
    // The writer writes straight into d->file, which Private owns and which therefore lives as
    // long as the writer.
    d->writer = writerFor(&d->file, format, sheet, nothingMarked);
    d->writer->begin();
}

FileWriter::~FileWriter() = default;

Outcome FileWriter::opened() const
{
    if (d->failure)
        return *d->failure;
    return {};
}

Outcome FileWriter::row(qint64 position, const QStringList& cells)
{
    if (d->failure)
        return *d->failure;
    // A false from the writer counts as a failure only when the file reports an error. A writer
    // that merely declines rows, as with nothing marked, lets the export go on.
    if (!d->writer->row(position, cells) && d->file.error() != QFileDevice::NoError)
        d->failure = FileErrors::writeFailure(d->file, d->path);
    return opened();
}

Outcome FileWriter::finish()
{
    if (d->failure)
        return *d->failure;
    // end() runs before close() so its last buffered piece reaches the file. close() then flushes
    // QFile's own buffer, whose error is checked below.
    Outcome written = d->writer->end();
    d->file.close();
    if (!written) {
        Failure failure = written.failure();
        // Only FileCreate failures get the path and a full-width colon in front of their reason;
        // the feed's own failures pass through unchanged.
        if (failure.kind == FailureKind::FileCreate)
            failure.message = d->path + QStringLiteral("：") + failure.message;
        return failure;
    }
    if (d->file.error() != QFileDevice::NoError)
        return FileErrors::writeFailure(d->file, d->path);
    return {};
}

// Performs the same steps as FileWriter in a single call, for a feed that is read in one go.
Outcome writeFile(const QString& path, ExportFormat format, const ExportSheet& sheet, const ExportRowFeed& rows,
                  bool nothingMarked)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return FileErrors::writeFailure(file, path);
    Outcome written = write(&file, format, sheet, rows, nothingMarked);
    file.close();
    if (!written) {
        Failure failure = written.failure();
        if (failure.kind == FailureKind::FileCreate)
            failure.message = path + QStringLiteral("：") + failure.message;
        return failure;
    }
    if (file.error() != QFileDevice::NoError)
        return FileErrors::writeFailure(file, path);
    return {};
}

} // namespace GridFileExport
