#pragma once

// The sample static map the settings window shows: five fixed points in
// Beijing drawn with the settings in hand (markers, labels, a polyline), so the
// user sees the look before any real map is made.

#include <QString>

struct StaticMapSettings;

namespace MapPreview {

// serviceBase + "/staticimage?center=…&width=W&height=H&zoom=Z&markers=…&markerStyles=…"
// then "&labels=…&labelStyles=…" when labels are on and "&paths=…&pathStyles=…"
// when paths are on. Width, height, zoom and the fixed label text are trimmed;
// the colours are the settings' colour values as RgbHex. Label texts are sent
// UTF-8 percent-encoded (also "," and "|", which would split a style);
// numbers and the separators of the address stay as they are.
QString address(const StaticMapSettings& settings, const QString& serviceBase);

// The label text as it travels in the address.
QString encodeLabel(const QString& text);

} // namespace MapPreview
