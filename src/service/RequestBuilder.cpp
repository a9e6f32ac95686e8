/*
 * Builds a request address from a base, a path and parameters kept in the order they are added,
 * and derives the wire form the network layer sends. raw(), encoded() and encodedList() append
 * parameters and return the builder so calls chain. address() joins the values as given, and
 * sentPathAndQuery() joins the wireForm() of each part. url() appends "&sn=", signed over that
 * wire form, only when a security key is given and an "ak" parameter is present.
 */
#include "RequestBuilder.h"

#include "MapServiceClient.h"
#include "RequestSigning.h"

#include <algorithm>

namespace {
// Upper-case digits, so every escape appendEscaped() writes is upper-case.
const char Hex[] = "0123456789ABCDEF";

// Returns -1 for a byte that is not a hex digit, which wireForm() uses to tell a literal "%" from
// an escape.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool isUnreserved(unsigned char b)
{
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.'
           || b == '_' || b == '~';
}

// The bytes the network layer escapes in a query: everything outside printable
// ASCII, and the printable characters an address cannot carry as they are.
bool mustEscape(unsigned char b)
{
    // Control bytes, space, DEL and every byte of a multi-byte UTF-8 sequence (all 0x80 or above)
    // are escaped.
    if (b <= 0x20 || b >= 0x7F)
        return true;
    switch (b) {
    case '"':
    case '#':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
        return true;
    default:
        return false;
    }
}

void appendEscaped(QString& out, unsigned char b)
{
    out += QLatin1Char('%');
    // High nibble then low nibble: byte 0x7C ("|") gives "%", Hex[7] and Hex[12], that is "%7C".
    out += QLatin1Char(Hex[b >> 4]);
    out += QLatin1Char(Hex[b & 0x0F]);
}
} // namespace

RequestBuilder::RequestBuilder(QString baseUrl, QString path)
    : m_base(std::move(baseUrl))
    , m_path(std::move(path))
{
}

RequestBuilder& RequestBuilder::raw(const QString& name, const QString& value)
{
    // A "#" would end the query there and drop every parameter after it (the key too).
    QString kept = value;
    kept.replace(QLatin1Char('#'), QLatin1String("%23"));
    m_parameters.append({name, kept});
    return *this;
}

RequestBuilder& RequestBuilder::encoded(const QString& name, const QString& value)
{
    m_parameters.append({name, MapServiceClient::encodeValue(value)});
    return *this;
}

RequestBuilder& RequestBuilder::encodedList(const QString& name, const QStringList& values, const QString& separator)
{
    QStringList parts;
    parts.reserve(values.size());
    for (const QString& value : values)
        parts.append(MapServiceClient::encodeValue(value));
    m_parameters.append({name, parts.join(separator)});
    return *this;
}

QString RequestBuilder::address() const
{
    QString out = m_base + m_path;
    for (qsizetype i = 0; i < m_parameters.size(); ++i) {
        // The first parameter follows "?" and the rest follow "&"; with no parameters the result
        // is base plus path alone.
        out += i == 0 ? QLatin1Char('?') : QLatin1Char('&');
        out += m_parameters.at(i).name + QLatin1Char('=') + m_parameters.at(i).value;
    }
    return out;
}

QString RequestBuilder::sentPathAndQuery() const
{
    QString out = wireForm(m_path);
    for (qsizetype i = 0; i < m_parameters.size(); ++i) {
        out += i == 0 ? QLatin1Char('?') : QLatin1Char('&');
        out += wireForm(m_parameters.at(i).name) + QLatin1Char('=') + wireForm(m_parameters.at(i).value);
    }
    return out;
}

QString RequestBuilder::url(const QString& securityKey) const
{
    const auto carriesKey = std::any_of(m_parameters.cbegin(), m_parameters.cend(),
                                        [](const Parameter& p) { return p.name == QLatin1String("ak"); });
    if (securityKey.isEmpty() || !carriesKey)
        return address();
    // "sn" goes after address() and is not part of the signed text, so it must stay the last
    // parameter.
    return address() + QStringLiteral("&sn=") + RequestSigning::signature(sentPathAndQuery(), securityKey);
}

QString RequestBuilder::wireForm(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    QString out;
    out.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8.at(i));
        if (b == '%') {
            // Two bytes must follow the "%": at the end of the text, or with a non-hex digit, the
            // "%" is literal, so a trailing "%4" becomes "%254".
            const int high = i + 2 < utf8.size() ? hexValue(utf8.at(i + 1)) : -1;
            const int low = high >= 0 ? hexValue(utf8.at(i + 2)) : -1;
            if (low < 0) {
                appendEscaped(out, b); // a "%" that begins no escape is a percent sign
                continue;
            }
            // "%41" decodes to "A", which is unreserved and written as "A"; "%2f" decodes to "/",
            // which is not, and becomes "%2F".
            const auto escaped = static_cast<unsigned char>(high * 16 + low);
            if (isUnreserved(escaped))
                out += QLatin1Char(char(escaped)); // the network layer writes these as themselves
            else
                appendEscaped(out, escaped);
            // Skips the two hex digits; the loop's ++i then moves past the last one.
            i += 2;
        } else if (mustEscape(b)) {
            appendEscaped(out, b);
        } else {
            // Printable ASCII outside the escape set, including "&", "=", "/" and "?", passes as
            // is, so query syntax is unchanged.
            out += QLatin1Char(char(b));
        }
    }
    return out;
}
