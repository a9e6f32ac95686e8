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
    // takes the region name from the city box (an item of the list, a city's
    // name or abbreviation, or a name as typed); the others carry the region
    // of the most recent city request.
    PlaceQuery query(const QString& key);
    QString sortValue() const { return m_sortValue; }
    bool keywordAsType() const;
    QString keyword() const;
    QString cityText() const;
    QString region() const { return m_region; }

    // The history file, when there is one, replaces the design items.
    void loadHistory();
    HistoryBox* keywordHistory() const { return m_keyword; }
    QComboBox* keywordBox() const { return m_keywordBox; }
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

    QCheckBox* m_circleCheck = nullptr;        // sCheckBox7 "圆形区域"
    QLineEdit* m_centreLat = nullptr;          // sEdit1 "纬度："
    QLineEdit* m_centreLng = nullptr;          // sEdit2 "经度："
    QComboBox* m_radiusBox = nullptr;          // sComboBox6 "半径："
    QLabel* m_centreAddress = nullptr;         // sLabel31, the centre's address
    QCheckBox* m_rectangleCheck = nullptr;     // sCheckBox8 "矩形区域"
    QLineEdit* m_corner1Lat = nullptr;         // sEdit3 "纬度："
    QLineEdit* m_corner1Lng = nullptr;         // sEdit5 "经度："
    QLineEdit* m_corner2Lat = nullptr;         // sEdit6 "纬度："
    QLineEdit* m_corner2Lng = nullptr;         // sEdit7 "经度："
    QCheckBox* m_cityCheck = nullptr;          // sCheckBox6 "城市区域"
    QComboBox* m_cityBox = nullptr;            // sComboBox7 "城市："
    QComboBox* m_keywordBox = nullptr;         // sComboBox5 "关键词："
    QCheckBox* m_keywordAsTypeCheck = nullptr; // sCheckBox9 "按关键字显示类型"
    QCheckBox* m_nearFirstCheck = nullptr;     // sCheckBox4 "近到远"
    QCheckBox* m_farFirstCheck = nullptr;      // sCheckBox5 "远到近"
    HistoryBox* m_keyword = nullptr;
    QString m_sortValue = QStringLiteral("0"); // "近到远" starts ticked
    QString m_region;                          // empty until the first city request
    QStringList m_cities;                      // the items of the city box
};
