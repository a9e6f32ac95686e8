#pragma once

// The coordinate list import window: text files and spreadsheet sheets.

#include "widgets/SecondaryWindow.h"

class TForm5 : public SecondaryWindow
{
    Q_OBJECT

public:
    explicit TForm5(QWidget* parent = nullptr)
        : SecondaryWindow(QStringLiteral("TForm5"), QStringLiteral("批量载入经纬度"), parent)
    {
    }
};
