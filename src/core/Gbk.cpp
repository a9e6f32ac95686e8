#include "Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace Gbk {

namespace {
// GBK bytes of every BMP character, taken once from Qt's own converter: a value
// up to 0xFF is one byte, a larger one a lead and a trail byte; Unmappable is
// written as "?", Ignored (default-ignorable characters such as the soft
// hyphen, which the converter drops) as nothing.
// Encoding the waiting lists at every item of a pass is then a table walk.
constexpr quint16 Unmappable = 0xFFFF;
constexpr quint16 Ignored = 0xFFFE;

struct EncodeTable
{
    quint16 code[0x10000];
};

const EncodeTable& encodeTable()
{
    static const EncodeTable* table = [] {
        auto* t = new EncodeTable;
        QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
        for (int u = 0; u < 0x10000; ++u) {
            const QChar c(static_cast<char16_t>(u));
            if (c.isSurrogate()) {
                t->code[u] = Unmappable;
                continue;
            }
            const QByteArray b = encoder.encode(QStringView(&c, 1));
            if (b.size() == 1 && (b.at(0) != '?' || u == '?'))
                t->code[u] = static_cast<uchar>(b.at(0));
            else if (b.size() == 2)
                t->code[u] = quint16(static_cast<uchar>(b.at(0)) << 8 | static_cast<uchar>(b.at(1)));
            else if (b.isEmpty())
                t->code[u] = Ignored;
            else
                t->code[u] = Unmappable;
        }
        return t;
    }();
    return *table;
}
} // namespace

bool appendEncoded(QByteArray& out, QStringView text)
{
    const EncodeTable& table = encodeTable();
    bool exact = true;
    const qsizetype n = text.size();
    const char16_t* p = text.utf16();
    const qsizetype start = out.size();
    out.resize(start + 2 * n); // at most two bytes per UTF-16 unit
    char* d = out.data() + start;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i];
        if (u < 0x80) {
            *d++ = char(u);
            continue;
        }
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(p[i + 1]))
            ++i; // a character beyond the BMP: one "?"
        const quint16 code = table.code[u];
        if (code == Unmappable) {
            *d++ = '?';
            exact = false;
        } else if (code == Ignored) {
            continue;
        } else if (code <= 0xFF) {
            *d++ = char(code);
        } else {
            *d++ = char(code >> 8);
            *d++ = char(code & 0xFF);
        }
    }
    out.truncate(d - out.constData());
    return exact;
}

QByteArray encode(const QString& text, bool* lossy)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    const bool exact = appendEncoded(out, text);
    if (lossy)
        *lossy = !exact;
    return out;
}

QString decode(const QByteArray& bytes, bool* ok)
{
    QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (ok)
        *ok = !decoder.hasError();
    return text;
}

} // namespace Gbk
