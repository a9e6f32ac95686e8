#pragma once

// The input panel sPanel16 of the tab "周边查询": the three exclusive area
// kinds with their values (circle centre and radius, rectangle corners, city),
// the keyword box with its history, the category option and the two sort boxes
// whose last click sets the sort value. The pass reads it at every request.

#include "PlaceSearch.h"

#include <QWidget>

#include <optional>

class HistoryBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class PlaceInputs : public QWidget
{
    Q_OBJECT

public:
    PlaceInputs(const QString& historyPath, QWidget* parent = nullptr);

    // The ticked area kind, if any.
    std::optional<PlaceArea> area() const;
    // What the next request sends, every text trimmed. A city-area request
    // takes the region name from the city box (kept when the item has no "-");
    // the others carry the region of the most recent city request.
    PlaceQuery query(const QString& key);
    QString sortValue() const { return m_sortValue; }
    bool keywordAsType() const;
    QString region() const { return m_region; }

    // The history file, when there is one, replaces the design items.
    void loadHistory();
    HistoryBox* keywordHistory() const { return m_keyword; }
    QComboBox* keywordBox() const { return sComboBox5; }
    // Puts a keyword chosen elsewhere into the box and gives it the focus.
    void setKeyword(const QString& keyword);
    // The circle centre handed over from a result row.
    void setCentre(const QString& lat, const QString& lng, const QString& address);

    static QStringList cityItems();

signals:
    // The keyword box was entered: the keyword tree may help.
    void keywordEntered();
    // Enter in the keyword box.
    void startRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void areaClick(QCheckBox* clicked);
    void sortClick(QCheckBox* clicked);

    QCheckBox* sCheckBox7 = nullptr; // 圆形区域
    QLineEdit* sEdit1 = nullptr;     // centre latitude
    QLineEdit* sEdit2 = nullptr;     // centre longitude
    QComboBox* sComboBox6 = nullptr; // radius
    QLabel* sLabel31 = nullptr;      // centre address
    QCheckBox* sCheckBox8 = nullptr; // 矩形区域
    QLineEdit* sEdit3 = nullptr;
    QLineEdit* sEdit5 = nullptr;
    QLineEdit* sEdit6 = nullptr;
    QLineEdit* sEdit7 = nullptr;
    QCheckBox* sCheckBox6 = nullptr; // 城市区域
    QComboBox* sComboBox7 = nullptr; // city
    QComboBox* sComboBox5 = nullptr; // keyword
    QCheckBox* sCheckBox9 = nullptr; // 按关键字显示类型
    QCheckBox* sCheckBox4 = nullptr; // 近到远
    QCheckBox* sCheckBox5 = nullptr; // 远到近
    HistoryBox* m_keyword = nullptr;
    QString m_sortValue = QStringLiteral("0"); // "近到远" starts ticked
    QString m_region;                          // empty until the first city request
};
