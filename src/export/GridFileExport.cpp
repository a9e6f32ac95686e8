#include "GridFileExport.h"

#include "core/Gbk.h"

#include <QFile>
#include <QIODevice>
#include <QTemporaryFile>

namespace GridFileExport {

namespace {

// Collects GBK bytes and hands them to the device in large pieces.
class Output
{
public:
    explicit Output(QIODevice* device)
        : m_device(device)
    {
        m_buffer.reserve(Flush + 4096);
    }
    ~Output() { flush(); }

    void add(QStringView text)
    {
        Gbk::appendEncoded(m_buffer, text);
        if (m_buffer.size() >= Flush)
            flush();
    }
    void addLatin1(const char* text) { add(QString::fromLatin1(text)); }
    bool flush()
    {
        if (!m_buffer.isEmpty() && m_device->write(m_buffer) != m_buffer.size())
            m_ok = false;
        m_buffer.clear();
        return m_ok;
    }
    bool ok() const { return m_ok; }

private:
    static constexpr qsizetype Flush = 1 << 16;
    QIODevice* m_device;
    QByteArray m_buffer;
    bool m_ok = true;
};

const QString CrLf = QStringLiteral("\r\n");

QStringList titles(const ExportSheet& sheet)
{
    QStringList out;
    for (const ExportColumn& c : sheet.columns)
        out.append(c.title);
    return out;
}

QStringList footer(const ExportSheet& sheet, qint64 rowsWritten)
{
    QStringList out;
    for (const ExportColumn& c : sheet.columns)
        out.append(c.isCount ? QString::number(rowsWritten) : QString());
    return out;
}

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

// Text and CSV share their shape: the title line, then CR LF before each row and the footer.
Outcome writeLines(Output& out, const ExportSheet& sheet, const ExportRowFeed& rows, bool csv)
{
    auto line = [csv](const QStringList& cells) { return csv ? csvLine(cells) : cells.join(QLatin1Char('\t')); };
    out.add(line(titles(sheet)));
    qint64 written = 0;
    Outcome read = rows([&](qint64, const QStringList& cells) {
        out.add(CrLf);
        out.add(line(cells));
        ++written;
        return out.ok();
    });
    if (sheet.footer) {
        out.add(CrLf);
        out.add(line(footer(sheet, written)));
    }
    return read;
}

QString rgb(const QColor& c)
{
    return QStringLiteral("%1%2%3")
        .arg(c.red(), 2, 16, QLatin1Char('0'))
        .arg(c.green(), 2, 16, QLatin1Char('0'))
        .arg(c.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString htmlFont(const ExportSheet& sheet, const QString& text)
{
    return QStringLiteral("<FONT STYLE=\"font-family: %1; font-size: %2pt; color: #000000\">%3</FONT>")
        .arg(sheet.fontFace)
        .arg(sheet.fontPoints)
        .arg(htmlText(text));
}

Outcome writeHtml(Output& out, const ExportSheet& sheet, const ExportRowFeed& rows)
{
    for (const QString& line :
         {QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">"), QStringLiteral("<HTML>"),
          QStringLiteral("<HEAD>"), QStringLiteral("<TITLE>"), sheet.gridName, QStringLiteral("</TITLE>"),
          QStringLiteral("</HEAD>"), QStringLiteral("<BODY>")}) {
        out.add(line);
        out.add(CrLf);
    }
    const QString frame = sheet.raisedFrame ? QStringLiteral("BORDER=1 CELLSPACING=0 CELLPADDING=1")
                                            : QStringLiteral("BORDER=0 CELLSPACING=1 CELLPADDING=1");
    out.add(QStringLiteral("<TABLE %1 BGCOLOR=#%2>").arg(frame, rgb(sheet.windowColor)) + CrLf + CrLf);

    out.add(QStringLiteral("<TR>") + CrLf);
    for (const ExportColumn& c : sheet.columns)
        out.add(QStringLiteral("  <TD WIDTH=%1 ALIGN=\"CENTER\">%2</TD>").arg(c.width).arg(htmlFont(sheet, c.title))
                + CrLf);
    out.add(QStringLiteral("</TR>") + CrLf);

    auto row = [&](const QStringList& cells, const QColor& background) {
        out.add(QStringLiteral("<TR>") + CrLf);
        for (int i = 0; i < sheet.columns.size(); ++i) {
            out.add(QStringLiteral("  <TD WIDTH=%1 ALIGN=\"LEFT\" BGCOLOR=#%2>%3</TD>")
                        .arg(sheet.columns.at(i).width)
                        .arg(rgb(background), htmlFont(sheet, cells.value(i)))
                    + CrLf);
        }
        out.add(QStringLiteral("</TR>") + CrLf);
    };
    qint64 written = 0;
    Outcome read = rows([&](qint64 position, const QStringList& cells) {
        row(cells, position % 2 == 1 ? sheet.tint : QColor(Qt::white));
        ++written;
        return out.ok();
    });
    if (sheet.footer)
        row(footer(sheet, written), sheet.windowColor);
    for (const char* end : {"</TABLE>", "</BODY>", "</HTML>"}) {
        out.addLatin1(end);
        out.add(CrLf);
    }
    return read;
}

// The RTF body is written first (to a temporary file, so a million rows need no
// memory); the colour and font tables it collects then head the document.
class RtfBody
{
public:
    explicit RtfBody(const ExportSheet& sheet, Output& out)
        : m_sheet(sheet)
        , m_out(out)
    {
        m_colors = {Qt::black, Qt::white, sheet.buttonFace};
        int right = 0;
        for (const ExportColumn& c : sheet.columns) {
            right += int(c.width * 1440.0 / sheet.dpi);
            m_rights.append(right);
        }
    }

    void row(const QStringList& cells, const QColor& background)
    {
        m_out.add(QStringLiteral("\\trowd\\trgaph40") + CrLf);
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
            const QString align = m_isTitle ? QStringLiteral("\\qc") : QStringLiteral("\\ql");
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
    return Failure{FailureKind::FileCreate, device->errorString()};
}

Outcome writeRtf(QIODevice* device, const ExportSheet& sheet, const ExportRowFeed& rows, bool nothingMarked)
{
    QTemporaryFile bodyFile;
    if (!bodyFile.open())
        return Failure{FailureKind::FileCreate, QStringLiteral("无法创建临时文件：") + bodyFile.errorString()};
    Outcome read;
    QString header;
    {
        Output body(&bodyFile);
        RtfBody rtf(sheet, body);
        if (!nothingMarked) {
            // The title row: background in the title colour.
            rtf.setTitleRow();
            rtf.row(titles(sheet), sheet.titleColor);
            qint64 written = 0;
            read = rows([&](qint64 position, const QStringList& cells) {
                rtf.row(cells, position % 2 == 1 ? sheet.tint : QColor(Qt::white));
                ++written;
                return body.ok();
            });
            if (sheet.footer)
                rtf.row(footer(sheet, written), sheet.windowColor);
        }
        if (!body.flush())
            return Failure{FailureKind::FileCreate, QStringLiteral("无法写入临时文件：") + bodyFile.errorString()};
        header = rtf.header();
    }
    Output out(device);
    out.add(header);
    if (!out.flush())
        return writeFailure(device);
    bodyFile.seek(0);
    while (!bodyFile.atEnd()) {
        const QByteArray chunk = bodyFile.read(1 << 20);
        if (device->write(chunk) != chunk.size())
            return writeFailure(device);
    }
    if (device->write("}", 1) != 1)
        return writeFailure(device);
    return read;
}

} // namespace

QString htmlText(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("&nbsp");
    QString out = text;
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
    if (format == ExportFormat::Rtf)
        return writeRtf(out, sheet, rows, nothingMarked);
    if (nothingMarked)
        return {}; // not even a title row
    Output output(out);
    Outcome read;
    switch (format) {
    case ExportFormat::Csv:
        read = writeLines(output, sheet, rows, true);
        break;
    case ExportFormat::Text:
        read = writeLines(output, sheet, rows, false);
        break;
    case ExportFormat::Html:
        read = writeHtml(output, sheet, rows);
        break;
    case ExportFormat::Rtf:
        break;
    }
    if (!output.flush())
        return writeFailure(out);
    return read;
}

Outcome writeFile(const QString& path, ExportFormat format, const ExportSheet& sheet, const ExportRowFeed& rows,
                  bool nothingMarked)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Failure{FailureKind::FileCreate, path + QStringLiteral("：") + file.errorString()};
    Outcome written = write(&file, format, sheet, rows, nothingMarked);
    file.close();
    if (!written) {
        Failure failure = written.failure();
        if (failure.kind == FailureKind::FileCreate)
            failure.message = path + QStringLiteral("：") + failure.message;
        return failure;
    }
    if (file.error() != QFileDevice::NoError)
        return Failure{FailureKind::FileCreate, path + QStringLiteral("：") + file.errorString()};
    return {};
}

} // namespace GridFileExport
