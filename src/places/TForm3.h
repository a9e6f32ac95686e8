#pragma once

// The place grid's column settings window.

#include "widgets/SecondaryWindow.h"

class TForm3 : public SecondaryWindow
{
    Q_OBJECT

public:
    explicit TForm3(QWidget* parent = nullptr)
        : SecondaryWindow(QStringLiteral("TForm3"), QStringLiteral("表格设置"), parent)
    {
    }
};
