#pragma once

// The driving distance window.

#include "widgets/SecondaryWindow.h"

class TForm10 : public SecondaryWindow
{
    Q_OBJECT

public:
    explicit TForm10(QWidget* parent = nullptr)
        : SecondaryWindow(QStringLiteral("TForm10"), QStringLiteral("行驶距离计算"), parent)
    {
    }
};
