#pragma once

// Every colour dialog of the program goes through here. Tests queue the next
// answer (a colour, or nothing for Cancel) instead of seeing a window.

#include <QColor>

#include <optional>

class QColorDialog;

namespace ColourDialog {

// Shows `dialog` with `initial` selected; the confirmed colour, nothing when cancelled.
std::optional<QColor> choose(QColorDialog* dialog, const QColor& initial);

// Test support: the next dialogs answer these in order, without a window.
void setTesting(bool on);
void queueAnswer(const std::optional<QColor>& colour);
// The colour the last dialog started from.
QColor lastInitial();

} // namespace ColourDialog
