#pragma once

// The address list import window: text files and spreadsheet sheets.

#include "widgets/SecondaryWindow.h"

class TForm6 : public SecondaryWindow
{
    Q_OBJECT

public:
    explicit TForm6(QWidget* parent = nullptr)
        : SecondaryWindow(QStringLiteral("TForm6"), QStringLiteral("批量载入地址"), parent)
    {
    }
};
