#pragma once

// The keyword panel sPanel19: the keyword tree sTreeView1 (categories, their
// entries and the entries' own entries) over the grid area, with "关闭" along
// its bottom. A double click on a node offers its text as the keyword.

#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;

class KeywordTree : public QWidget
{
    Q_OBJECT

public:
    explicit KeywordTree(QWidget* parent = nullptr);

    QTreeWidget* tree() const { return m_tree; }
    // Every node's text, depth first in the tree's order.
    QStringList entries() const;

signals:
    void chosen(const QString& keyword);

private:
    void sTreeView1DblClick();

    QTreeWidget* m_tree = nullptr; // sTreeView1, the keyword tree
};
