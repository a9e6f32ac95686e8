#pragma once

// A secondary window of the main window: created hidden at start, titled with its
// caption, shown when its feature opens it.

#include <QDialog>

class SecondaryWindow : public QDialog
{
    Q_OBJECT

public:
    SecondaryWindow(const QString& name, const QString& caption, QWidget* parent)
        : QDialog(parent)
    {
        setObjectName(name);
        setWindowTitle(caption);
    }
};
