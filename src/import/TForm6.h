#pragma once

// The address list import window: text lines, or per sheet row the address and
// its other information, appended to the forward tab's address list and its
// other-information list in step. The other information may be left unmapped:
// its lines are then empty.

#include "ImportWindow.h"
#include "core/SourceSheets.h"
#include "core/StoreColumns.h"

class TForm6 : public ImportWindow
{
    Q_OBJECT

public:
    // `sources`: the links to the kept sheet rows, paired with the addresses.
    TForm6(const AppContext& context, TextListModel* addresses, TextListModel* otherInfo, TextListModel* sources,
           QWidget* parent = nullptr)
        : ImportWindow({QStringLiteral("TForm6"),
                        QStringLiteral("批量载入地址"),
                        QStringLiteral("t_address"),
                        {StoreColumns::Geocoding::Address, StoreColumns::Geocoding::OtherInfo},
                        false,
                        {StoreColumns::Geocoding::OtherInfo},
                        SourceSheets::forwardKind()},
                       context, {addresses, otherInfo}, sources, parent)
    {
    }
};
