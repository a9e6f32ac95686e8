/*
 * Byte-level text helpers for the simulator: decoding and encoding query strings, checking and
 * converting between UTF-8 and GBK, base64, strict number parsing, and a small JSON writer.
 * parseQuery splits a raw query and percent-decodes each name and value, and param looks a name up
 * in the result. toUtf8 keeps valid UTF-8 as it is and reads any other bytes as GBK. The json
 * helpers build text directly: str escapes a string, and Object appends "name":value members in
 * the order they are added. number gives whole values without a fraction.
 */
#include "Text.h"

#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace mapsim::text {

namespace {
// Returns -1 for any non-hex character, which makes percentDecode copy the '%' literally.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The same characters std::isspace accepts in the "C" locale, without depending on the current
// locale.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}
} // namespace

std::string percentDecode(std::string_view s, bool plusAsSpace)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // Two characters must follow the '%'; "%4" at the end, or "%zz", is copied as it stands.
        if (c == '%' && i + 2 < s.size()) {
            const int hi = hexValue(s[i + 1]);
            const int lo = hexValue(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                // For example "%41" gives 4*16+1 = 65, which is 'A'.
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        // A '+' becomes a space only outside an escape, so "%2B" still yields a literal '+'.
        out += (plusAsSpace && c == '+') ? ' ' : c;
    }
    return out;
}

std::string percentEncode(std::string_view s)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
            || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // Uppercase hex is used: a space becomes "%20" and byte 0xE5 becomes "%E5".
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

Params parseQuery(std::string_view rawQuery)
{
    Params params;
    size_t start = 0;
    // The "<=" lets the segment after the last '&' be read; the empty segments from "&&" or a
    // trailing '&' are skipped below.
    while (start <= rawQuery.size()) {
        size_t end = rawQuery.find('&', start);
        if (end == std::string_view::npos)
            end = rawQuery.size();
        const std::string_view pair = rawQuery.substr(start, end - start);
        if (!pair.empty()) {
            const size_t eq = pair.find('=');
            // A name without '=' is kept with an empty value.
            if (eq == std::string_view::npos)
                params.emplace(percentDecode(pair), std::string());
            else
                params.emplace(percentDecode(pair.substr(0, eq)), percentDecode(pair.substr(eq + 1)));
        }
        start = end + 1;
    }
    return params;
}

std::optional<std::string> param(const Params& params, const std::string& name)
{
    const auto it = params.find(name);
    if (it == params.end())
        return std::nullopt;
    return it->second;
}

// Rejects C0/C1 and F5-FF lead bytes, overlong 3- and 4-byte forms, surrogates, code points above
// 0x10FFFF, stray continuation bytes and sequences cut short.
bool isUtf8(std::string_view bytes)
{
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        int extra;
        unsigned int cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // Needs i+extra < n so that all continuation bytes exist; a lead byte as the last byte
        // fails here.
        if (i + extra >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(bytes[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::string gbkToUtf8(std::string_view gbk)
{
    // The GB18030 decoder reads GBK bytes the same way, while utf8ToGbk encodes as GBK.
    QStringDecoder decoder("GB18030");
    const QString s = decoder(QByteArrayView(gbk.data(), qsizetype(gbk.size())));
    return s.toStdString();
}

std::string utf8ToGbk(const std::string& utf8)
{
    QStringEncoder encoder("GBK");
    const QByteArray bytes = encoder(QString::fromStdString(utf8));
    return bytes.toStdString();
}

std::string toUtf8(std::string_view bytes)
{
    // Plain ASCII is valid UTF-8 as well, so it is never passed through the decoder.
    if (isUtf8(bytes))
        return std::string(bytes);
    return gbkToUtf8(bytes);
}

std::string base64(std::string_view bytes)
{
    return QByteArray(bytes.data(), qsizetype(bytes.size())).toBase64().toStdString();
}

std::string trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return std::string(s.substr(b, e - b));
}

std::optional<double> toNumber(std::string_view s)
{
    const std::string t = trim(s);
    if (t.empty())
        return std::nullopt;
    const char* first = t.data();
    const char* last = t.data() + t.size();
    // std::from_chars does not take a leading '+', so one is skipped here; toInteger does not skip
    // it.
    if (*first == '+')
        ++first;
    double v = 0;
    const auto r = std::from_chars(first, last, v);
    // Trailing text such as "1.5x", as well as inf and nan, gives no value.
    if (r.ec != std::errc() || r.ptr != last || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<long long> toInteger(std::string_view s)
{
    const std::string t = trim(s);
    long long v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
        return std::nullopt;
    return v;
}

// Always returns at least one part: "" gives one empty part, and "a,,b" gives three.
std::vector<std::string> split(std::string_view s, char sep)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = s.find(sep, start);
        if (end == std::string_view::npos) {
            parts.emplace_back(s.substr(start));
            return parts;
        }
        parts.emplace_back(s.substr(start, end - start));
        start = end + 1;
    }
}

std::string number(double v)
{
    // Non-finite values become JSON null.
    if (!std::isfinite(v))
        return "null";
    // Whole values below 1e15 are printed as integers, so 80.0 becomes "80"; other values take
    // to_chars's shortest form, so 80.5 becomes "80.5".
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return std::to_string(static_cast<long long>(v));
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

namespace json {

std::string str(std::string_view utf8)
{
    static const char digits[] = "0123456789abcdef";
    std::string out = "\"";
    for (unsigned char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += digits[c >> 4];
                out += digits[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    return out;
}

std::string array(const std::vector<std::string>& items)
{
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += ',';
        out += items[i];
    }
    return out + "]";
}

Object& Object::raw(std::string_view name, const std::string& jsonValue)
{
    // A comma goes only before the second and later members; the name is escaped, while jsonValue
    // is inserted as given and must already be JSON.
    if (!body_.empty())
        body_ += ',';
    body_ += json::str(name);
    body_ += ':';
    body_ += jsonValue;
    return *this;
}

} // namespace json
} // namespace mapsim::text
