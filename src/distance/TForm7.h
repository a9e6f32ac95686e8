#pragma once

// The centre point chooser of the multi-point maps.

#include "widgets/SecondaryWindow.h"

class TForm7 : public SecondaryWindow
{
    Q_OBJECT

public:
    explicit TForm7(QWidget* parent = nullptr)
        : SecondaryWindow(QStringLiteral("TForm7"), QStringLiteral("选择中心点"), parent)
    {
    }
};
