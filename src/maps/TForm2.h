#pragma once

// The static-map settings window "地图规格设置": image size, zoom, file naming,
// labels, lines, colours and the map folder. It loads db/setmap.ini when shown
// and saves it when closed (any close, Esc too); its preview saves, fetches a
// sample map drawn with the settings in hand and shows it.

#include "StaticMapSettings.h"
#include "core/DataDir.h"
#include "widgets/SecondaryWindow.h"

#include <QPointer>

class QCheckBox;
class QColorDialog;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class ServiceRequest;
class ServiceSession;
struct ServiceReply;

class TForm2 : public SecondaryWindow
{
    Q_OBJECT

public:
    TForm2(const DataDir& dataDir, ServiceSession* session, QWidget* parent = nullptr);

    // The settings as the controls hold them.
    StaticMapSettings settings() const;

    void FormShow();
    void FormClose();
    void sCheckBox2Click();
    void sButton1Click();
    void sSpeedButton1Click();
    void sBitBtn1Click();
    // A click on one of the colour panels sPanel4 … sPanel7.
    void colourPanelClick(QLabel* panel);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSettings(const StaticMapSettings& settings);
    void saveSettings();
    void previewArrived(const ServiceReply& reply);
    void endPreview();
    static quint32 panelColour(const QLabel* panel);
    static void setPanelColour(QLabel* panel, quint32 value);

    DataDir m_dataDir;
    ServiceSession* m_session;
    QComboBox* m_heightBox = nullptr;             // sComboBox1 "高度"
    QComboBox* m_widthBox = nullptr;              // sComboBox2 "宽度"
    QComboBox* m_zoomBox = nullptr;               // sComboBox3 "缩放"
    QComboBox* m_labelFontSizeBox = nullptr;      // sComboBox4 "字体大小"
    QComboBox* m_lineWidthBox = nullptr;          // sComboBox5 "折线大小"
    QComboBox* m_fillOpacityBox = nullptr;        // sComboBox6 "透明"
    QComboBox* m_markerSizeBox = nullptr;         // sComboBox7 "标注大小"
    QRadioButton* m_nameByAddress = nullptr;      // sRadioButton1 "地址"
    QRadioButton* m_nameByCoordinates = nullptr;  // sRadioButton2 "经纬度"
    QRadioButton* m_nameByNumber = nullptr;       // sRadioButton3 "序号"
    QRadioButton* m_nameByTime = nullptr;         // sRadioButton4 "时间"
    QRadioButton* m_nameByName = nullptr;         // sRadioButton5 "名称"
    QCheckBox* m_labelsCheck = nullptr;           // sCheckBox1 "订标注"
    QCheckBox* m_labelAddressCheck = nullptr;     // sCheckBox2 "地址名"
    QCheckBox* m_pathsCheck = nullptr;            // sCheckBox3 "画折线"
    QCheckBox* m_fillCheck = nullptr;             // sCheckBox4 "填充"
    QCheckBox* m_referenceAddressCheck = nullptr; // sCheckBox5 "参考地址"
    QCheckBox* m_panoramaCheck = nullptr;         // sCheckBox6 "全景静态图"
    QLabel* m_loadingPanel = nullptr;             // sPanel3 "正在载入地图，请稍后...."
    QLabel* m_labelColourPanel = nullptr;         // sPanel4, label text colour
    QLabel* m_labelBackgroundPanel = nullptr;     // sPanel5, label background colour
    QLabel* m_lineColourPanel = nullptr;          // sPanel6, line colour
    QLabel* m_fillColourPanel = nullptr;          // sPanel7, fill colour
    QLineEdit* m_labelTextEdit = nullptr;         // sEdit1 "内容", the fixed label text
    QLineEdit* m_mapFolderEdit = nullptr;         // sEdit2 "地图存放目录："
    QPushButton* m_browseButton = nullptr;        // sButton1 "浏览"
    QPushButton* m_previewBarButton = nullptr;    // sSpeedButton1 "预览", clicks m_previewButton
    QPushButton* m_previewButton = nullptr;       // sBitBtn1 "预览", hidden; saves, then previews
    QLabel* m_previewImage = nullptr;             // Image1
    QColorDialog* m_colourDialog = nullptr;       // sColorDialog1, made at first use
    QPointer<ServiceRequest> m_preview;
};
