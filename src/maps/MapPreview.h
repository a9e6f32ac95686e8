#pragma once

// The sample static map the settings window shows: five fixed points in
// Beijing drawn with the settings in hand (markers, labels, a polyline), so the
// user sees the look before any real map is made.

#include <QString>

struct StaticMapSettings;

namespace MapPreview {

// serviceBase + "/staticimage?center=…&width=W&height=H&zoom=Z&markers=…&markerStyles=…"
// then "&labels=…&labelStyles=…" when labels are on and "&paths=…&pathStyles=…"
// when paths are on, built by the one static-map grammar (RowImageAddress).
// Width, height, zoom and the fixed label text are trimmed; the colours are the
// settings' colour values as RgbHex.
QString address(const StaticMapSettings& settings, const QString& serviceBase);

} // namespace MapPreview
