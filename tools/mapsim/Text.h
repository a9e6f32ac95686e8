#pragma once

// Byte-level text helpers of the simulator: query strings, percent-encoding,
// UTF-8 checks, GBK, base64 and a small JSON writer that keeps member order
// (the service's replies have a fixed order, and some tests compare bodies).

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mapsim::text {

using Params = std::multimap<std::string, std::string>;

// "%41+b" -> "A b"; a "%" not followed by two hex digits stays as it is.
std::string percentDecode(std::string_view s, bool plusAsSpace = true);
// Escapes every byte except letters, digits and "-._~".
std::string percentEncode(std::string_view s);
// Splits a raw query ("a=1&b=%20") into decoded name/value pairs.
Params parseQuery(std::string_view rawQuery);
// The first value of `name`, if the query has it at all.
std::optional<std::string> param(const Params& params, const std::string& name);

bool isUtf8(std::string_view bytes);
// UTF-8 text as it is; anything else is read as GBK (the program's own code page).
std::string toUtf8(std::string_view bytes);
std::string utf8ToGbk(const std::string& utf8);
std::string gbkToUtf8(std::string_view gbk);

std::string base64(std::string_view bytes);
std::string trim(std::string_view s);
// A decimal number filling the whole (trimmed) text.
std::optional<double> toNumber(std::string_view s);
std::optional<long long> toInteger(std::string_view s);
std::vector<std::string> split(std::string_view s, char sep);

// Shortest text that reads back as the same double; whole values without fraction.
std::string number(double v);

namespace json {
std::string str(std::string_view utf8);
inline std::string num(double v)
{
    return number(v);
}
inline std::string integer(long long v)
{
    return std::to_string(v);
}
std::string array(const std::vector<std::string>& items);

// Members are written in the order they are added.
class Object
{
public:
    Object& raw(std::string_view name, const std::string& jsonValue);
    Object& str(std::string_view name, std::string_view utf8) { return raw(name, json::str(utf8)); }
    Object& num(std::string_view name, double v) { return raw(name, json::num(v)); }
    Object& integer(std::string_view name, long long v) { return raw(name, json::integer(v)); }
    std::string text() const { return "{" + body_ + "}"; }
    operator std::string() const { return text(); }

private:
    std::string body_;
};
} // namespace json

} // namespace mapsim::text
