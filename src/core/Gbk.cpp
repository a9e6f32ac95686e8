#include "Gbk.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

namespace Gbk {

namespace {
// GBK bytes of every BMP character, taken once from Qt's own converter: a value
// up to 0xFF is one byte, a larger one a lead and a trail byte; NotGbk marks a
// character GBK cannot hold (written as its GB18030 four-byte code).
// Encoding the waiting lists at every item of a pass is then a table walk.
constexpr quint16 NotGbk = 0xFFFF;

struct Tables
{
    quint16 code[0x10000];
    // The characters whose GB18030 two-byte code GBK gives to a private-use
    // character, and the four-byte code they take instead (see the header).
    QHash<char16_t, quint32> movedOut;
    QHash<quint32, char16_t> movedIn;
};

quint32 fourByteValue(const QByteArray& b)
{
    return quint32(uchar(b.at(0))) << 24 | quint32(uchar(b.at(1))) << 16 | quint32(uchar(b.at(2))) << 8
           | uchar(b.at(3));
}

const Tables& tables()
{
    static const Tables* tables = [] {
        auto* t = new Tables;
        QStringEncoder gbk("GBK", QStringConverter::Flag::Stateless);
        QStringEncoder gb18030("GB18030", QStringConverter::Flag::Stateless);
        QStringDecoder gbkBack("GBK", QStringConverter::Flag::Stateless);
        for (int u = 0; u < 0x10000; ++u) {
            const QChar c(static_cast<char16_t>(u));
            t->code[u] = NotGbk;
            if (c.isSurrogate())
                continue;
            const QByteArray b = gbk.encode(QStringView(&c, 1));
            if (b.size() == 1 && (b.at(0) != '?' || u == '?'))
                t->code[u] = static_cast<uchar>(b.at(0));
            else if (b.size() == 2)
                t->code[u] = quint16(static_cast<uchar>(b.at(0)) << 8 | static_cast<uchar>(b.at(1)));
            if (t->code[u] != NotGbk)
                continue;
            const QByteArray wide = gb18030.encode(QStringView(&c, 1));
            if (wide.size() != 2)
                continue;
            // GBK reads these two bytes as a private-use character; the
            // character here takes that one's four-byte code.
            const QString partner = gbkBack.decode(wide);
            const QByteArray partnerCode = gb18030.encode(partner);
            if (partner.size() == 1 && partnerCode.size() == 4) {
                t->movedOut.insert(char16_t(u), fourByteValue(partnerCode));
                t->movedIn.insert(fourByteValue(partnerCode), char16_t(u));
            }
        }
        return t;
    }();
    return *tables;
}

bool isLead(uchar b)
{
    return b >= 0x81 && b <= 0xFE;
}

bool isDigit(uchar b)
{
    return b >= 0x30 && b <= 0x39;
}

// The GB18030 four-byte code of a character GBK cannot hold; empty for an
// unpaired surrogate.
QByteArray fourByteCode(const Tables& t, QStringView character)
{
    if (character.size() == 1) {
        const auto moved = t.movedOut.constFind(character.at(0).unicode());
        if (moved != t.movedOut.constEnd()) {
            const quint32 v = *moved;
            const char code[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
            return QByteArray(code, 4);
        }
    }
    QStringEncoder gb18030("GB18030", QStringConverter::Flag::Stateless);
    const QByteArray b = gb18030.encode(character);
    return gb18030.hasError() || b.size() != 4 ? QByteArray() : b;
}
} // namespace

bool holds(char16_t unit)
{
    return unit < 0x80 || tables().code[unit] != NotGbk;
}

bool appendEncoded(QByteArray& out, QStringView text)
{
    const Tables& t = tables();
    bool exact = true;
    const qsizetype n = text.size();
    const char16_t* p = text.utf16();
    const qsizetype start = out.size();
    out.resize(start + 2 * n); // two bytes per UTF-16 unit, except four-byte codes
    char* d = out.data() + start;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i];
        if (u < 0x80) {
            *d++ = char(u);
            continue;
        }
        const quint16 code = t.code[u];
        if (code == NotGbk) {
            const qsizetype length = QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(p[i + 1]) ? 2 : 1;
            QByteArray wide = fourByteCode(t, text.mid(i, length));
            i += length - 1;
            if (wide.isEmpty()) {
                wide = "?";
                exact = false;
            }
            // A four-byte code may need more room than the two bytes per unit.
            const qsizetype at = d - out.constData();
            out.resize(out.size() + wide.size());
            d = out.data() + at;
            d = std::copy(wide.cbegin(), wide.cend(), d);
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
    // Runs of one- and two-byte codes are GBK; each four-byte code (a lead
    // byte followed by a digit) is GB18030.
    const Tables& t = tables();
    QStringDecoder gbk("GBK", QStringConverter::Flag::Stateless);
    bool valid = true;
    QString text;
    text.reserve(bytes.size());
    const qsizetype n = bytes.size();
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
    qsizetype run = 0;
    auto endRun = [&](qsizetype at) {
        if (at > run) {
            text += gbk.decode(QByteArrayView(bytes).sliced(run, at - run));
            valid = valid && !gbk.hasError();
        }
    };
    qsizetype i = 0;
    while (i < n) {
        if (!isLead(b[i]) || i + 1 >= n || !isDigit(b[i + 1])) {
            i += isLead(b[i]) && i + 1 < n ? 2 : 1;
            continue;
        }
        endRun(i);
        if (i + 3 < n && isLead(b[i + 2]) && isDigit(b[i + 3])) {
            const QByteArray code = bytes.mid(i, 4);
            const auto moved = t.movedIn.constFind(fourByteValue(code));
            if (moved != t.movedIn.constEnd()) {
                text += QChar(*moved);
            } else {
                QStringDecoder gb18030("GB18030", QStringConverter::Flag::Stateless);
                text += gb18030.decode(code);
                valid = valid && !gb18030.hasError();
            }
            i += 4;
        } else {
            text += QChar::ReplacementCharacter;
            valid = false;
            i = qMin(n, i + 2);
        }
        run = i;
    }
    endRun(n);
    if (ok)
        *ok = valid;
    return text;
}

} // namespace Gbk
