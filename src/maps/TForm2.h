#pragma once

// The static-map settings window: image size, zoom, naming, labels, lines, colours and output folder.

#include "widgets/SecondaryWindow.h"

class TForm2 : public SecondaryWindow
{
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr)
        : SecondaryWindow(QStringLiteral("TForm2"), QStringLiteral("地图规格设置"), parent)
    {
    }
};
