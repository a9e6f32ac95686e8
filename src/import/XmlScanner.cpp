/*
 * Pulls tokens out of an XML byte stream read from a QIODevice. It keeps one growing buffer of raw
 * UTF-8 and a read position into it. next() looks at what starts at that position and returns
 * text, CDATA or a start or end tag, and it skips comments, instructions and declarations.
 * Whenever a token runs past the loaded bytes, next() refills the buffer through fill(). The name,
 * attributes and text are views into that buffer, and fill() shifts and may reallocate it, so they
 * stay valid only until the next call to next(). attribute() and appendText() parse and decode
 * those views only when the caller asks.
 */
#include "XmlScanner.h"

#include <QIODevice>

#include <cstring>

namespace {

// Bytes asked of the device per refill; the buffer grows by this much and is trimmed back to what
// actually arrived.
constexpr qsizetype chunk = 256 * 1024;

// The four whitespace characters XML allows between a tag's name and its attributes.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Drops a namespace prefix: "x:row" gives "row"; a name without a colon is returned whole.
QByteArrayView localPart(QByteArrayView name)
{
    const qsizetype colon = name.indexOf(':');
    return colon < 0 ? name : name.sliced(colon + 1);
}

// Encodes a code point as UTF-8 in one to four bytes, e.g. 0xE9 gives C3 A9 and 0x4E2D gives E4 B8
// AD; values of 0x110000 and above append nothing.
void appendUtf8(QByteArray* out, uint code)
{
    if (code < 0x80) {
        out->append(char(code));
    } else if (code < 0x800) {
        out->append(char(0xC0 | (code >> 6)));
        out->append(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out->append(char(0xE0 | (code >> 12)));
        out->append(char(0x80 | ((code >> 6) & 0x3F)));
        out->append(char(0x80 | (code & 0x3F)));
    } else if (code < 0x110000) {
        out->append(char(0xF0 | (code >> 18)));
        out->append(char(0x80 | ((code >> 12) & 0x3F)));
        out->append(char(0x80 | ((code >> 6) & 0x3F)));
        out->append(char(0x80 | (code & 0x3F)));
    }
}

} // namespace

XmlScanner::XmlScanner(QIODevice* device)
    : m_device(device)
{
}

// Removes the consumed bytes before m_pos, so the unread tail moves to index 0, then appends up to
// one chunk. A read of zero or less marks the end for good, and only a negative read records the
// device's error.
bool XmlScanner::fill()
{
    if (m_atEnd)
        return false;
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    const qsizetype old = m_buffer.size();
    m_buffer.resize(old + chunk);
    const qint64 n = m_device->read(m_buffer.data() + old, chunk);
    m_buffer.resize(old + (n > 0 ? n : 0));
    if (n <= 0) {
        m_atEnd = true;
        if (n < 0)
            m_error = m_device->errorString();
        return false;
    }
    return true;
}

// The index of `c` at or after `from`, reading more as needed; -1 at the end.
qsizetype XmlScanner::find(char c, qsizetype from)
{
    for (;;) {
        const char* start = m_buffer.constData() + from;
        if (const void* hit = std::memchr(start, c, size_t(m_buffer.size() - from)))
            return static_cast<const char*>(hit) - m_buffer.constData();
        // fill() shifts the data left by m_pos, so the search point and the scanned length are
        // kept relative to m_pos and rebased afterwards, and nothing is scanned twice. E.g. m_pos
        // 100, from 150, size 400: after the refill m_pos is 0 and the search resumes at 300.
        const qsizetype offset = from - m_pos;
        const qsizetype searched = m_buffer.size() - m_pos;
        if (!fill())
            return -1;
        from = m_pos + qMax(offset, searched);
    }
}

// Keeps the first error, so a device failure already recorded by fill() wins over the generic
// reason given here.
XmlScanner::Token XmlScanner::fail(const QString& reason)
{
    if (m_error.isEmpty())
        m_error = reason;
    return Error;
}

XmlScanner::Token XmlScanner::next()
{
    // A self-closing tag was returned as StartElement last time; its EndElement comes now, with
    // m_name unchanged and the buffer untouched.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        return EndElement;
    }
    for (;;) {
        // Running out of data gives a clean End unless a device read failed.
        if (m_pos >= m_buffer.size() && !fill())
            return m_error.isEmpty() ? End : Error;
        if (m_buffer.at(m_pos) != '<') {
            // Text up to the next tag.
            const qsizetype lt = find('<', m_pos);
            // A -1 from find means there is no further '<', so the text runs to the end of all
            // data; find may have refilled, which is why m_pos is read only after it.
            const qsizetype end = lt < 0 ? m_buffer.size() : lt;
            m_text = QByteArrayView(m_buffer.constData() + m_pos, end - m_pos);
            m_cdata = false;
            m_pos = end;
            return Text;
        }
        // A tag: the whole of it in the buffer, quotes respected.
        qsizetype i = m_pos + 1;
        // The byte after '<' may not be loaded yet; fill() moves m_pos to 0, so i is recomputed
        // before use.
        if (i >= m_buffer.size() && !fill())
            return fail(QStringLiteral("XML 在标记中结束"));
        i = m_pos + 1;
        const char kind = m_buffer.at(i);
        if (kind == '!' || kind == '?') {
            const char* close = "-->";
            qsizetype skip = 3;
            bool cdata = false;
            // Nine bytes is the length of "<![CDATA[", enough to tell the forms apart; near the
            // end of data the head is cut to what is there.
            while (m_buffer.size() - m_pos < 9 && fill()) {}
            const QByteArrayView head(m_buffer.constData() + m_pos, qMin<qsizetype>(9, m_buffer.size() - m_pos));
            // The closing marker is "]]>" for CDATA, "?>" for instructions, "-->" for comments and
            // a plain ">" for any other "<!" form.
            if (head.startsWith("<![CDATA[")) {
                close = "]]>";
                cdata = true;
            } else if (kind == '?') {
                close = "?>";
                skip = 2;
            } else if (!head.startsWith("<!--")) {
                close = ">";
                skip = 1;
            }
            qsizetype from = m_pos + 2;
            for (;;) {
                const qsizetype at = m_buffer.indexOf(close, from);
                if (at >= 0) {
                    // CDATA content lies between the 9-byte opener and "]]>". It is returned
                    // verbatim and flagged so that appendText copies it without decoding entities.
                    if (cdata) {
                        m_text = QByteArrayView(m_buffer.constData() + m_pos + 9, at - m_pos - 9);
                        m_cdata = true;
                        m_pos = at + skip;
                        return Text;
                    }
                    m_pos = at + skip;
                    break;
                }
                const qsizetype offset = from - m_pos;
                if (!fill())
                    return fail(QStringLiteral("XML 在注释或指令中结束"));
                // When a full chunk arrived, the search resumes 8 bytes before the old end of
                // data, so a marker split across two reads is still found, and never before the
                // previous point. E.g. 1000 bytes searched past m_pos: the search resumes at 992.
                from = m_pos + qMax<qsizetype>(offset, m_buffer.size() - m_pos - chunk - 8);
            }
            continue;
        }
        // Find the closing '>' outside quoted attribute values.
        char quote = 0;
        // Tracks a single or double quote, so a '>' inside an attribute value does not end the
        // tag; after a refill i is rebased on m_pos.
        for (;;) {
            if (i >= m_buffer.size()) {
                const qsizetype offset = i - m_pos;
                if (!fill())
                    return fail(QStringLiteral("XML 在标记中结束"));
                i = m_pos + offset;
                continue;
            }
            const char c = m_buffer.at(i);
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
            ++i;
        }
        // tag and length cover the bytes between '<' and '>'. The views made from them point into
        // the buffer and last only until the next refill.
        const char* tag = m_buffer.constData() + m_pos + 1; // after '<'
        qsizetype length = i - m_pos - 1;                   // up to '>'
        m_pos = i + 1;
        // An end tag's name runs from after the '/' to the first whitespace, with the prefix
        // dropped: "</x:c >" gives "c".
        if (tag[0] == '/') {
            qsizetype n = 1;
            while (n < length && !isSpace(tag[n]))
                ++n;
            m_name = localPart(QByteArrayView(tag + 1, n - 1));
            return EndElement;
        }
        // A trailing '/' marks an empty element. It is trimmed from the attribute text, and the
        // element's EndElement is queued for the next call.
        if (length > 0 && tag[length - 1] == '/') {
            m_pendingEnd = true;
            --length;
        }
        qsizetype n = 0;
        while (n < length && !isSpace(tag[n]))
            ++n;
        m_name = localPart(QByteArrayView(tag, n));
        m_attributes = QByteArrayView(tag + n, length - n);
        return StartElement;
    }
}

// Walks the name=value pairs in the raw attribute text. The quote is whichever character follows
// the '=' and spaces. Matching is on the local name, so "r:id" answers a request for "id".
// Entities in the value stay encoded, and a missing attribute and an empty value both give an
// empty view.
QByteArrayView XmlScanner::attribute(QByteArrayView localName) const
{
    const char* p = m_attributes.data();
    const char* end = p + m_attributes.size();
    while (p < end) {
        while (p < end && isSpace(*p))
            ++p;
        const char* nameStart = p;
        while (p < end && *p != '=' && !isSpace(*p))
            ++p;
        const QByteArrayView name(nameStart, p - nameStart);
        while (p < end && (*p == '=' || isSpace(*p)))
            ++p;
        if (p >= end)
            break;
        const char quote = *p++;
        const char* valueStart = p;
        while (p < end && *p != quote)
            ++p;
        const QByteArrayView value(valueStart, p - valueStart);
        ++p;
        if (localPart(name) == localName)
            return value;
    }
    return {};
}

// CDATA is copied as is. Other text is copied up to each '&'. The five predefined entities and
// decimal or hex references such as "&#x4E2D;" are decoded, and an unknown entity is kept
// literally along with its ';'. A '&' with no ';' after it stops decoding, and the rest is copied
// verbatim.
void XmlScanner::appendText(QByteArray* out) const
{
    if (m_cdata) {
        out->append(m_text.data(), m_text.size());
        return;
    }
    const char* p = m_text.data();
    const char* end = p + m_text.size();
    while (p < end) {
        const char* amp = static_cast<const char*>(std::memchr(p, '&', size_t(end - p)));
        if (!amp) {
            out->append(p, end - p);
            return;
        }
        out->append(p, amp - p);
        const char* semi = static_cast<const char*>(std::memchr(amp, ';', size_t(end - amp)));
        if (!semi) {
            out->append(amp, end - amp);
            return;
        }
        const QByteArrayView entity(amp + 1, semi - amp - 1);
        if (entity == "lt")
            out->append('<');
        else if (entity == "gt")
            out->append('>');
        else if (entity == "amp")
            out->append('&');
        else if (entity == "quot")
            out->append('"');
        else if (entity == "apos")
            out->append('\'');
        else if (entity.startsWith('#')) {
            bool ok = false;
            const uint code = entity.startsWith("#x") || entity.startsWith("#X")
                                  ? QByteArray(entity.sliced(2).data(), entity.size() - 2).toUInt(&ok, 16)
                                  : QByteArray(entity.sliced(1).data(), entity.size() - 1).toUInt(&ok, 10);
            // A reference whose number does not parse appends nothing.
            if (ok)
                appendUtf8(out, code);
        } else {
            out->append(amp, semi - amp + 1);
        }
        p = semi + 1;
    }
}
