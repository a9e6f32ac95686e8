#pragma once

// The distance points window and its distance pass.

#include "widgets/SecondaryWindow.h"

class TForm8 : public SecondaryWindow
{
    Q_OBJECT

public:
    explicit TForm8(QWidget* parent = nullptr)
        : SecondaryWindow(QStringLiteral("TForm8"), QStringLiteral("测距点"), parent)
    {
    }
};
