#include "HistoryBox.h"

#include "MessageBox.h"
#include "WriteFailures.h"
#include "core/TextList.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <limits>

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
    // History items are offered in a list under the box, never written into
    // it: what Enter adds is exactly what was typed.
    m_box->completer()->setCompletionMode(QCompleter::PopupCompletion);
    // The box matches what was typed against its items with the completer's
    // letter case rule when editing ends: only an exact match may stand for
    // the typed text, or Enter would add the history's spelling.
    m_box->completer()->setCaseSensitivity(Qt::CaseSensitive);
    // A long line is kept whole (a text of several lines becomes lines, see linesPasted).
    m_box->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    m_box->installEventFilter(this);
    m_box->lineEdit()->installEventFilter(this);
    m_box->view()->installEventFilter(this);
    // Enter reaches the line edit also through the completer's list, which
    // the box's own key handling never sees.
    connect(m_box->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        m_box->lineEdit()->selectAll();
        emit enterPressed();
    });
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
    WriteFailures::report(m_box, m_historyPath, TextList::save(m_historyPath, history()));
}

void HistoryBox::forget(int index)
{
    QStringList items = history();
    items.removeAt(index);
    setHistory(items);
    saveHistory();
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
    // One item per line of the history file, as in the lists.
    const QString trimmed = TextList::oneLine(text).trimmed();
    QStringList items = history();
    // The hint a tab switch left in the box is nobody's entry.
    if (trimmed.isEmpty() || trimmed == m_placeholder || items.contains(trimmed))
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

bool HistoryBox::movesIntoOwnList(const QFocusEvent* event) const
{
    // Opening the drop-down (which also gives its list the focus) or the
    // completer's list is not leaving the box.
    if (event->reason() == Qt::PopupFocusReason)
        return true;
    const QWidget* now = QApplication::focusWidget();
    return now && (now->window() == m_box->view()->window() || now->window() == m_box->completer()->popup()->window());
}

bool HistoryBox::focusedByShow(const QFocusEvent* event) const
{
    switch (event->reason()) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        return false;
    default:
        return m_justShown;
    }
}

bool HistoryBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_box->lineEdit()) {
        // A click into the box that has the focus already (a tab switch gave
        // it) is the user entering it.
        if (event->type() == QEvent::MouseButtonPress && m_box->hasFocus() && showsPlaceholder())
            m_box->setEditText(QString());
        return QObject::eventFilter(watched, event);
    }
    if (watched == m_box->view() && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // Delete in the open drop-down forgets the highlighted item.
        const int row = m_box->view()->currentIndex().row();
        if (row >= 0) {
            forget(row);
            if (m_box->count() > 0)
                m_box->view()->setCurrentIndex(m_box->model()->index(qMin(row, m_box->count() - 1), 0));
        }
        return true;
    }
    if (watched != m_box)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Show:
        // A page shown by a tab switch hands its focus on right after this.
        m_justShown = true;
        QTimer::singleShot(0, this, [this] { m_justShown = false; });
        break;
    case QEvent::FocusIn:
        setBackground(QColor(255, 204, 102));
        if (showsPlaceholder()) {
            if (focusedByShow(static_cast<QFocusEvent*>(event)))
                m_box->lineEdit()->selectAll(); // the hint stays; typing replaces it
            else
                m_box->setEditText(QString());
        }
        break;
    case QEvent::FocusOut:
        if (movesIntoOwnList(static_cast<QFocusEvent*>(event)))
            break;
        setBackground(Qt::white);
        remember(m_box->currentText());
        break;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Paste) && TextList::lines(QGuiApplication::clipboard()->text()).size() > 1) {
            emit linesPasted();
            return true;
        }
        // The first key typed over a kept placeholder replaces it.
        if (showsPlaceholder() && (!key->text().isEmpty() || key->matches(QKeySequence::Paste))
            && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter && key->key() != Qt::Key_Escape)
            m_box->setEditText(QString());
        if (key->key() == Qt::Key_Delete) {
            // The chosen history item goes; the key still edits the text.
            const int index = m_box->currentIndex();
            if (index >= 0 && m_box->itemText(index) == m_box->currentText())
                forget(index);
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
