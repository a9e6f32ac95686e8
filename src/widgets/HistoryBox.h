#pragma once

// An entry box with a history: an editable drop-down that shows a placeholder
// text at rest (emptied when the box gains the focus), turns light orange while
// it has the focus, remembers every distinct text typed into it in its drop-down
// and in a text list file (when the box is left, not when its drop-down opens),
// and forgets the chosen history item on Delete, in the box or in the open
// drop-down. History items that start like the typed text are offered in a list
// under the box, never filled into it, and never change the letter case of what
// was typed. Enter selects the text and asks the tab to add it. A text of several
// lines pasted into the box is handed to the tab as lines to add. The focus a
// tab switch gives the box keeps its placeholder (selected, so that typing
// replaces it). A history file that cannot be written is reported (WriteFailures).

#include <QObject>
#include <QString>

#include <optional>

class QComboBox;
class QFocusEvent;

class HistoryBox : public QObject
{
    Q_OBJECT

public:
    HistoryBox(QComboBox* box, const QString& placeholder, const QString& historyPath, QObject* parent = nullptr);

    QComboBox* box() const { return m_box; }
    QString placeholder() const { return m_placeholder; }
    // A new placeholder; the box shows it if it showed the old one.
    void setPlaceholder(const QString& placeholder);
    // The trimmed text equals the placeholder.
    bool showsPlaceholder() const;
    QStringList history() const;

    // Loads the history file if there is one; the box's text is kept.
    void loadHistory();
    // Adds the trimmed text to the history unless empty, the placeholder or
    // already there, and writes the history file.
    void remember(const QString& text);
    // "添加": nothing (and the focus to the box) while it shows the placeholder;
    // otherwise the text is remembered and returned trimmed, to be added.
    std::optional<QString> acceptEntry();
    // Gives the box the focus and selects its text, ready to be typed over.
    void focusAndSelect();

signals:
    void enterPressed();
    // Ctrl+V of a text of several lines: it is not pasted into the box, each
    // of its lines is to be added (one line is pasted into the box as usual).
    void linesPasted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setBackground(const QColor& color);
    bool movesIntoOwnList(const QFocusEvent* event) const;
    // The focus comes because the box's page was just shown (a tab switch),
    // not because the user entered the box.
    bool focusedByShow(const QFocusEvent* event) const;
    void setHistory(const QStringList& items);
    // A failure to write the history file is said, with the file and the reason.
    void saveHistory() const;
    // Removes the history item at `index` and writes the history file.
    void forget(int index);

    QComboBox* m_box;
    QString m_placeholder;
    QString m_historyPath;
    bool m_justShown = false;
};
