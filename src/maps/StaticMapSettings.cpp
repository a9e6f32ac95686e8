/*
 * Reads and writes the "set" section of setmap.ini. Each loader starts from a defaults record and
 * overlays the shared text and boolean keys through readCommon. It then handles the four colours
 * through the colourKeys table of member pointers. The window parses the ColourText keys into
 * numbers and derives the hex texts from them, while readers take the hex keys as stored. save
 * writes every key back, giving each colour in both forms.
 */
#include "StaticMapSettings.h"

#include "MapColour.h"
#include "core/DataDir.h"
#include "core/IniFile.h"

namespace {
const QString section = QStringLiteral("set");

// The colours that ColourText keys hold and RgbHex keys are computed from.
struct ColourKeys
{
    const char* text; // ColourText key, read by the window
    const char* hex;  // RgbHex key, read by everyone else
    // Member pointers let one loop read or write any of the four colour pairs.
    quint32 StaticMapSettings::*colour;
    QString StaticMapSettings::*rgb;
};
// Entry order matters: save writes the pairs by index, 0 and 1 among the label keys and 2 and 3
// among the path keys.
const ColourKeys colourKeys[] = {
    {"labelsfontcolortemp", "labelsfontcolor", &StaticMapSettings::labelsFontColour,
     &StaticMapSettings::labelsFontColor},
    {"labelsfillcolortmp", "labelsfillcolor", &StaticMapSettings::labelsFillColour,
     &StaticMapSettings::labelsFillColor},
    {"pathscolortmp", "pathscolor", &StaticMapSettings::pathsColour, &StaticMapSettings::pathsColor},
    {"pathsfillcolortmp", "pathsfillcolor", &StaticMapSettings::pathsFillColour, &StaticMapSettings::pathsFillColor},
};

// The keys every reader reads the same way: texts and booleans.
void readCommon(const IniFile& ini, StaticMapSettings& s)
{
    // Each lambda passes the field's current value as the default, so a missing key leaves
    // whatever the defaults record set.
    const auto text = [&ini](const char* key, QString& into) { into = ini.value(section, QLatin1String(key), into); };
    const auto flag = [&ini](const char* key, bool& into) { into = ini.boolValue(section, QLatin1String(key), into); };
    text("height", s.height);
    text("width", s.width);
    text("zoom", s.zoom);
    text("names", s.names);
    flag("content", s.content);
    flag("labels", s.labels);
    text("labelsfontsize", s.labelsFontSize);
    text("labelscontent", s.labelsContent);
    flag("labelscontentaddress", s.labelsContentAddress);
    text("labelssize", s.labelsSize);
    flag("paths", s.paths);
    text("pathssize", s.pathsSize);
    flag("pathsfill", s.pathsFill);
    text("pathsfillopacity", s.pathsFillOpacity);
    text("mappaths", s.mapPaths);
    flag("panorama", s.panorama);
}
} // namespace

StaticMapSettings StaticMapSettings::windowDefaults(const DataDir& dataDir)
{
    StaticMapSettings s;
    s.height = QStringLiteral("300");
    s.width = QStringLiteral("400");
    s.zoom = QStringLiteral("15");
    s.names = QStringLiteral("name");
    s.labelsFontSize = QStringLiteral("14");
    s.labelsFontColour = 0x181818;
    s.labelsFillColour = 0x09FF09;
    s.labelsSize = QStringLiteral("L");
    s.pathsSize = QStringLiteral("3");
    s.pathsColour = 0x0045FF;
    s.pathsFillColour = 0xFDFDFD;
    s.pathsFillOpacity = QStringLiteral("0.8");
    s.mapPaths = dataDir.mapFolder();
    // Here the hex texts are derived from the numeric colours; readerDefaults goes the other way,
    // from text to number.
    for (const ColourKeys& keys : colourKeys)
        s.*keys.rgb = MapColour::rgbHex(s.*keys.colour);
    return s;
}

StaticMapSettings StaticMapSettings::readerDefaults(const DataDir& dataDir)
{
    StaticMapSettings s;
    s.height = QStringLiteral("500");
    s.width = QStringLiteral("500");
    s.zoom = QStringLiteral("11");
    s.names = QStringLiteral("address");
    s.labelsFontSize = QStringLiteral("14");
    s.labelsFontColor = QStringLiteral("000000");
    s.labelsFillColor = QStringLiteral("5aff00");
    s.labelsContent = QStringLiteral("内容");
    s.labelsContentAddress = true;
    s.labelsSize = QStringLiteral("L");
    s.pathsSize = QStringLiteral("3");
    s.pathsColor = QStringLiteral("ff4400");
    s.pathsFillColor = QStringLiteral("000000");
    s.pathsFillOpacity = QStringLiteral("0.5");
    // Unlike windowDefaults, the reader folder ends in a slash.
    s.mapPaths = dataDir.mapFolder() + QLatin1Char('/');
    // The colour values a reader never reads, kept in step with the texts.
    for (const ColourKeys& keys : colourKeys) {
        const QString rgb = s.*keys.rgb;
        // Byte pairs of the RgbHex text fill the value from low to high: "ff4400" becomes 0xFF |
        // 0x44<<8 | 0x00<<16 = 0x0044FF. A pair that is not hex gives 0 for its byte.
        const quint32 value = rgb.mid(0, 2).toUInt(nullptr, 16) | (rgb.mid(2, 2).toUInt(nullptr, 16) << 8)
                              | (rgb.mid(4, 2).toUInt(nullptr, 16) << 16);
        s.*keys.colour = value;
    }
    return s;
}

StaticMapSettings StaticMapSettings::pageDefaults(const DataDir& dataDir)
{
    // Only size and zoom differ from the reader defaults; everything else, colours included, is
    // shared.
    StaticMapSettings s = readerDefaults(dataDir);
    s.height = QStringLiteral("550");
    s.width = QStringLiteral("697");
    s.zoom = QStringLiteral("12");
    return s;
}

StaticMapSettings StaticMapSettings::loadForWindow(const DataDir& dataDir)
{
    StaticMapSettings s = windowDefaults(dataDir);
    const IniFile ini(dataDir.file(fileName()));
    readCommon(ini, s);
    for (const ColourKeys& keys : colourKeys) {
        // A missing or unparsable ColourText value keeps the default colour, and the hex text is
        // recomputed either way, so here it matches the number.
        if (const auto value = MapColour::parse(ini.value(section, QLatin1String(keys.text), QString())))
            s.*keys.colour = *value;
        s.*keys.rgb = MapColour::rgbHex(s.*keys.colour);
    }
    return s;
}

StaticMapSettings StaticMapSettings::load(const DataDir& dataDir, const StaticMapSettings& defaults)
{
    StaticMapSettings s = defaults;
    const IniFile ini(dataDir.file(fileName()));
    readCommon(ini, s);
    for (const ColourKeys& keys : colourKeys)
        s.*keys.rgb = ini.value(section, QLatin1String(keys.hex), s.*keys.rgb);
    return s;
}

Outcome StaticMapSettings::save(const DataDir& dataDir) const
{
    IniFile ini(dataDir.file(fileName()));
    const auto text = [&ini](const char* key, const QString& value) {
        ini.setValue(section, QLatin1String(key), value);
    };
    const auto flag = [&ini](const char* key, bool value) { ini.setBool(section, QLatin1String(key), value); };
    const auto colour = [&](const ColourKeys& keys) {
        // Both stored forms come from the numeric colour, so the hex key written matches the
        // ColourText key beside it.
        text(keys.text, MapColour::colourText(this->*keys.colour));
        text(keys.hex, MapColour::rgbHex(this->*keys.colour));
    };
    // Only size and zoom are trimmed; the other texts are written as held.
    text("height", height.trimmed());
    text("width", width.trimmed());
    text("zoom", zoom.trimmed());
    text("names", names);
    flag("content", content);
    flag("labels", labels);
    text("labelsfontsize", labelsFontSize);
    // Colours are written at their places in the key order, not as one block.
    colour(colourKeys[0]);
    colour(colourKeys[1]);
    text("labelscontent", labelsContent);
    flag("labelscontentaddress", labelsContentAddress);
    text("labelssize", labelsSize);
    flag("paths", paths);
    text("pathssize", pathsSize);
    colour(colourKeys[2]);
    colour(colourKeys[3]);
    flag("pathsfill", pathsFill);
    text("pathsfillopacity", pathsFillOpacity);
    text("mappaths", mapPaths);
    flag("panorama", panorama);
    // The result of saving the file is what the caller gets back.
    return ini.save();
}
