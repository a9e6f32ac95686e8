#pragma once

// The static-map settings: how map images and map pages look and where they
// are written. This is the one reader and writer of db/setmap.ini, section
// "set". The settings window edits the whole record; every other reader takes
// the values it needs with its own defaults:
//
//   windowDefaults  what the settings window shows when a key is missing;
//   readerDefaults  the lookup passes and the multi-point and single-point images;
//   pageDefaults    the interactive map page (its own size and zoom).
//
// The window reads the colours from their ColourText keys ("…temp", "…tmp");
// the readers take the RgbHex keys as text, unchanged. Booleans are stored
// "1" / "0" and read as integers: non-zero is yes, a missing or unreadable
// value gives the default.

#include "core/Failure.h"

#include <QString>

class DataDir;

struct StaticMapSettings
{
    QString height;
    QString width;
    QString zoom;
    QString names; // NamingMode: "address", "ll", "number", "time", anything else "name"
    bool content = false;
    bool labels = false;
    QString labelsFontSize;
    quint32 labelsFontColour = 0; // 0x00BBGGRR, as the window holds it
    QString labelsFontColor;      // RgbHex, as the readers send it
    quint32 labelsFillColour = 0;
    QString labelsFillColor;
    QString labelsContent;
    bool labelsContentAddress = false;
    QString labelsSize;
    bool paths = false;
    QString pathsSize;
    quint32 pathsColour = 0;
    QString pathsColor;
    quint32 pathsFillColour = 0;
    QString pathsFillColor;
    bool pathsFill = false;
    QString pathsFillOpacity;
    QString mapPaths;
    bool panorama = false;

    static QString fileName() { return QStringLiteral("setmap.ini"); }

    static StaticMapSettings windowDefaults(const DataDir& dataDir);
    static StaticMapSettings readerDefaults(const DataDir& dataDir);
    static StaticMapSettings pageDefaults(const DataDir& dataDir);

    // Every key for the settings window: the colours from their ColourText
    // keys (the RgbHex fields follow the colours). A missing file gives the defaults.
    static StaticMapSettings loadForWindow(const DataDir& dataDir);
    // Every key for a reader, starting from its defaults: the RgbHex keys as
    // text; the colour values stay the defaults'.
    static StaticMapSettings load(const DataDir& dataDir, const StaticMapSettings& defaults);

    // Writes every key in the file's order: height, width and zoom trimmed,
    // the RgbHex keys computed from the colours, uppercase.
    Outcome save(const DataDir& dataDir) const;
};
