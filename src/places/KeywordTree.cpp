/*
 * Builds the keyword tree from a tab-indented resource file and reports a double-clicked node's
 * text through the chosen signal. The constructor does all the loading. entries() flattens the
 * tree depth first, and the close button only hides the panel.
 */
#include "KeywordTree.h"

#include <QFile>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

KeywordTree::KeywordTree(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sPanel19"));
    setAutoFillBackground(true);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("sTreeView1"));
    m_tree->setHeaderHidden(true);
    m_tree->setToolTip(QStringLiteral("双击选择关键词"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("sSpeedButton54"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree, 1);
    layout->addWidget(close);

    // One node a line; its leading tabs say how deep it sits.
    QFile file(QStringLiteral(":/reviv/keywords.txt"));
    // If the resource cannot be opened, the tree stays empty and no error is shown.
    if (file.open(QIODevice::ReadOnly)) {
        QVector<QTreeWidgetItem*> parents;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            int depth = 0;
            while (depth < line.size() && line.at(depth) == QLatin1Char('\t'))
                ++depth;
            // Depth is capped at one below the previous line's depth. For example, "A" followed by
            // "\t\t\tB" gives B a depth of 3, clamped to 1, so B becomes a child of A.
            depth = qMin(depth, int(parents.size()));
            // Drops the ancestors that sit deeper than this line, so parents.last() is the right
            // parent and the new item becomes the last entry.
            parents.resize(depth);
            auto* item = depth == 0 ? new QTreeWidgetItem(m_tree) : new QTreeWidgetItem(parents.last());
            item->setText(0, line.mid(depth));
            parents.append(item);
        }
    }

    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &KeywordTree::sTreeView1DblClick);
    connect(close, &QAbstractButton::clicked, this, &QWidget::hide);
}

QStringList KeywordTree::entries() const
{
    QStringList out;
    const std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        out.append(item->text(0));
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i));
    };
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        walk(m_tree->topLevelItem(i));
    return out;
}

void KeywordTree::sTreeView1DblClick()
{
    // Uses the current selection rather than the item passed by the signal. With nothing selected,
    // no keyword is emitted.
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    if (selected.isEmpty())
        return;
    // trimmed() strips surrounding whitespace, for example a trailing "\r" left by a file with
    // CRLF line ends.
    emit chosen(selected.first()->text(0).trimmed());
}
