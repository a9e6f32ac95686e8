#pragma once

// "选择中心点": the centre-point chooser of the multi-point maps. A result tab
// fills it with one entry per selected row (a name shown, its point kept
// alongside) and opens it; a click shows an entry's longitude, latitude and
// name in the detail boxes. "确定" hands the centre over through the main
// window's hidden fields (CentreHandOver: Edit1 the point, Edit3 its name) —
// the detail boxes when "以此为中心点" is ticked, else the selected entry — then
// starts the generator of the tab named in Edit2 and closes. A double click on
// an entry with a point does the same. The boxes keep their values between
// openings; only the lists are filled anew.

#include "widgets/SecondaryWindow.h"

class CentreHandOver;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class TForm7 : public SecondaryWindow
{
    Q_OBJECT

public:
    TForm7(CentreHandOver* centre, QWidget* parent = nullptr);

    // Both lists anew: entry i is names[i] at points[i].
    void fill(const QStringList& names, const QStringList& points);
    // The detail boxes, e.g. from the place search's circle centre.
    void preset(const QString& lng, const QString& lat, const QString& name);
    // Shown modal to the whole application; returns at once.
    void open() override;

    void sListBox1Click();
    void sListBox1DblClick();
    void sSpeedButton1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    CentreHandOver* m_centre;
    QListWidget* m_nameList = nullptr;           // sListBox1, the entries' names
    QListWidget* m_pointList = nullptr;          // sListBox2, hidden: the entries' points
    QLineEdit* m_lngBox = nullptr;               // sEdit1 "经度："
    QLineEdit* m_latBox = nullptr;               // sEdit2 "纬度："
    QLineEdit* m_nameBox = nullptr;              // sEdit3 "名称："
    QCheckBox* m_detailsAsCentreCheck = nullptr; // sCheckBox1 "以此为中心点"
    QPushButton* m_okButton = nullptr;           // sSpeedButton1 "确定"
};
