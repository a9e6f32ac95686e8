#pragma once

// A result grid: a read-only table over a StoreViewModel, whole-row selection of
// several rows, columns titled and sized by the grid's column table.

#include "GridColumn.h"

#include <QTableView>

class StoreViewModel;

class ResultGrid : public QTableView
{
    Q_OBJECT

public:
    ResultGrid(const QString& objectName, StoreViewModel* model, QWidget* parent = nullptr);

    StoreViewModel* viewModel() const { return m_model; }

private:
    StoreViewModel* m_model;
};
