#pragma once

// The coordinate conversion window.

#include "widgets/SecondaryWindow.h"

class TForm9 : public SecondaryWindow
{
    Q_OBJECT

public:
    explicit TForm9(QWidget* parent = nullptr)
        : SecondaryWindow(QStringLiteral("TForm9"), QStringLiteral("经纬度转换"), parent)
    {
    }
};
