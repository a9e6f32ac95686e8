/*
 * Reads and writes the service settings kept in the data directory's service.ini, section "set".
 * defaults() supplies the built-in addresses. load() takes each key from the file, falls back to
 * those defaults when a value is missing or blank, and normalizes the rest. saveValue() rewrites
 * one key and leaves the others in place.
 */
#include "ServiceConfig.h"

#include "core/DataDir.h"
#include "core/IniFile.h"

ServiceConfig ServiceConfig::defaults()
{
    ServiceConfig c;
    c.host = QStringLiteral("api.map.baidu.com");
    c.ipLocation = QStringLiteral("http://www.ip138.com/ips138.asp");
    c.keyConsole = QStringLiteral("http://lbsyun.baidu.com/apiconsole/key");
    c.jsApi = QStringLiteral("http://api.map.baidu.com/api");
    c.sprite = QStringLiteral("http://api.map.baidu.com/lbsapi/createmap/images/us_mk_icon.png");
    return c;
}

ServiceConfig ServiceConfig::load(const DataDir& dataDir)
{
    const ServiceConfig d = defaults();
    const IniFile ini(dataDir.file(fileName()));
    const QString section = QStringLiteral("set");
    // Values are trimmed and a blank one counts as missing, so "host=" with nothing after it keeps
    // the default host.
    auto read = [&](const char* key, const QString& fallback) {
        const QString v = ini.value(section, QLatin1String(key)).trimmed();
        return v.isEmpty() ? fallback : v;
    };
    ServiceConfig c;
    c.host = read("host", d.host);
    c.ipLocation = read("iplocation", d.ipLocation);
    c.keyConsole = read("keyconsole", d.keyConsole);
    c.jsApi = read("jsapi", d.jsApi);
    c.sprite = read("sprite", d.sprite);
    // Only "https", in any case, gives "https"; any other value, "ftp" for example, reads as
    // "http".
    c.scheme = read("scheme", d.scheme).compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
                   ? QStringLiteral("https")
                   : QStringLiteral("http");
    c.api = ServiceEndpoint::parse(read("api", QString()));
    // sk, qps and keys bypass read(), so a blank value stays blank rather than taking a default.
    c.securityKey = ini.value(section, QStringLiteral("sk")).trimmed();
    // A value that is not a number reads as 0 (no pace), and a negative rate is clamped to 0.
    c.qps = qMax(0.0, ini.value(section, QStringLiteral("qps")).trimmed().toDouble());
    c.keys = ini.value(section, QStringLiteral("keys")).trimmed();
    // A missing key reads as "1" (on); a value toInt() cannot parse, such as "yes", reads as 0 and
    // turns the cache off.
    c.cacheAnswers = read("cache", QStringLiteral("1")).toInt() != 0;
    bool daysOk = false;
    const int days = read("cachedays", QString::number(d.cacheDays)).toInt(&daysOk);
    // A non-number or a negative value such as "-5" keeps the default of 90 days.
    c.cacheDays = daysOk && days >= 0 ? days : d.cacheDays;
    c.waitForQuota = read("waitquota", QStringLiteral("0")).toInt() != 0;
    return c;
}

Outcome ServiceConfig::saveApi(const DataDir& dataDir, ApiGeneration api)
{
    return saveValue(dataDir, QStringLiteral("api"), ServiceEndpoint::name(api));
}

Outcome ServiceConfig::saveValue(const DataDir& dataDir, const QString& key, const QString& value)
{
    IniFile ini(dataDir.file(fileName()));
    ini.setValue(QStringLiteral("set"), key, value);
    return ini.save();
}
