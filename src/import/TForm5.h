#pragma once

// The coordinate list import window: text lines, or longitude "," latitude per
// sheet row, appended to the reverse tab's coordinate list.

#include "ImportWindow.h"
#include "core/SourceSheets.h"

class TForm5 : public ImportWindow
{
    Q_OBJECT

public:
    // `sources`: the links to the kept sheet rows, paired with the coordinates.
    TForm5(const AppContext& context, TextListModel* coordinates, TextListModel* sources, QWidget* parent = nullptr)
        : ImportWindow({QStringLiteral("TForm5"),
                        QStringLiteral("批量载入经纬度"),
                        QStringLiteral("t_inport"),
                        {QStringLiteral("Longitude"), QStringLiteral("Latitude")},
                        true,
                        {},
                        SourceSheets::reverseKind()},
                       context, {coordinates}, sources, parent)
    {
    }
};
