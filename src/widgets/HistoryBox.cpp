#include "HistoryBox.h"

#include "MessageBox.h"
#include "core/TextList.h"
#include "core/TextListModel.h"

#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>

HistoryBox::HistoryBox(QComboBox* box, const QString& placeholder, const QString& historyPath, QObject* parent)
    : QObject(parent)
    , m_box(box)
    , m_placeholder(placeholder)
    , m_historyPath(historyPath)
{
    m_box->setEditable(true);
    m_box->setInsertPolicy(QComboBox::NoInsert);
    m_box->setEditText(placeholder);
    m_box->lineEdit()->setCursorPosition(0); // show the start of a long placeholder
    m_box->installEventFilter(this);
}

bool HistoryBox::showsPlaceholder() const
{
    return m_box->currentText().trimmed() == m_placeholder;
}

void HistoryBox::setPlaceholder(const QString& placeholder)
{
    const bool shown = showsPlaceholder();
    m_placeholder = placeholder;
    if (shown) {
        m_box->setEditText(placeholder);
        m_box->lineEdit()->setCursorPosition(0);
    }
}

QStringList HistoryBox::history() const
{
    QStringList items;
    for (int i = 0; i < m_box->count(); ++i)
        items.append(m_box->itemText(i));
    return items;
}

void HistoryBox::setHistory(const QStringList& items)
{
    // Changing the items of an editable box would replace what is typed in it.
    const QString text = m_box->currentText();
    const QSignalBlocker block(m_box);
    m_box->clear();
    m_box->addItems(items);
    m_box->setCurrentIndex(-1);
    m_box->setEditText(text);
}

void HistoryBox::saveHistory() const
{
    MessageBox::failure(m_box, TextList::save(m_historyPath, history()));
}

void HistoryBox::loadHistory()
{
    if (!QFile::exists(m_historyPath))
        return;
    QStringList items;
    if (MessageBox::failure(m_box, TextList::load(m_historyPath, &items)))
        setHistory(items);
}

void HistoryBox::remember(const QString& text)
{
    const QString trimmed = text.trimmed();
    QStringList items = history();
    if (trimmed.isEmpty() || items.contains(trimmed))
        return;
    items.append(trimmed);
    setHistory(items);
    saveHistory();
}

std::optional<QString> HistoryBox::acceptEntry()
{
    if (showsPlaceholder()) {
        m_box->setFocus();
        return std::nullopt;
    }
    const QString text = m_box->currentText();
    remember(text);
    return text.trimmed();
}

void HistoryBox::addEntryTo(TextListModel* list)
{
    if (const auto line = acceptEntry()) {
        list->add(*line);
        focusAndSelect();
    }
}

void HistoryBox::focusAndSelect()
{
    m_box->setFocus();
    m_box->lineEdit()->selectAll();
}

void HistoryBox::setBackground(const QColor& color)
{
    QPalette palette = m_box->lineEdit()->palette();
    palette.setColor(QPalette::Base, color);
    m_box->lineEdit()->setPalette(palette);
}

bool HistoryBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_box)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        setBackground(QColor(255, 204, 102));
        if (showsPlaceholder())
            m_box->setEditText(QString());
        break;
    case QEvent::FocusOut:
        setBackground(Qt::white);
        remember(m_box->currentText());
        break;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            m_box->lineEdit()->selectAll();
            emit enterPressed();
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            // The chosen history item goes; the key still edits the text.
            const int index = m_box->currentIndex();
            if (index >= 0 && m_box->itemText(index) == m_box->currentText()) {
                QStringList items = history();
                items.removeAt(index);
                setHistory(items);
                saveHistory();
            }
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
