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
    sTreeView1 = new QTreeWidget(this);
    sTreeView1->setObjectName(QStringLiteral("sTreeView1"));
    sTreeView1->setHeaderHidden(true);
    sTreeView1->setToolTip(QStringLiteral("双击选择关键词"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("sSpeedButton54"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sTreeView1, 1);
    layout->addWidget(close);

    // One node a line; its leading tabs say how deep it sits.
    QFile file(QStringLiteral(":/reviv/keywords.txt"));
    if (file.open(QIODevice::ReadOnly)) {
        QVector<QTreeWidgetItem*> parents;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            int depth = 0;
            while (depth < line.size() && line.at(depth) == QLatin1Char('\t'))
                ++depth;
            depth = qMin(depth, int(parents.size()));
            parents.resize(depth);
            auto* item = depth == 0 ? new QTreeWidgetItem(sTreeView1) : new QTreeWidgetItem(parents.last());
            item->setText(0, line.mid(depth));
            parents.append(item);
        }
    }

    connect(sTreeView1, &QTreeWidget::itemDoubleClicked, this, &KeywordTree::sTreeView1DblClick);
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
    for (int i = 0; i < sTreeView1->topLevelItemCount(); ++i)
        walk(sTreeView1->topLevelItem(i));
    return out;
}

void KeywordTree::sTreeView1DblClick()
{
    const QList<QTreeWidgetItem*> selected = sTreeView1->selectedItems();
    if (selected.isEmpty())
        return;
    emit chosen(selected.first()->text(0).trimmed());
}
