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
    QComboBox* sComboBox1 = nullptr; // height
    QComboBox* sComboBox2 = nullptr; // width
    QComboBox* sComboBox3 = nullptr; // zoom
    QComboBox* sComboBox4 = nullptr; // label font size
    QComboBox* sComboBox5 = nullptr; // line width
    QComboBox* sComboBox6 = nullptr; // fill opacity
    QComboBox* sComboBox7 = nullptr; // marker size
    QRadioButton* sRadioButton1 = nullptr;
    QRadioButton* sRadioButton2 = nullptr;
    QRadioButton* sRadioButton3 = nullptr;
    QRadioButton* sRadioButton4 = nullptr;
    QRadioButton* sRadioButton5 = nullptr;
    QCheckBox* sCheckBox1 = nullptr; // labels
    QCheckBox* sCheckBox2 = nullptr; // label with the address
    QCheckBox* sCheckBox3 = nullptr; // paths
    QCheckBox* sCheckBox4 = nullptr; // fill
    QCheckBox* sCheckBox5 = nullptr; // reference address on map pages
    QCheckBox* sCheckBox6 = nullptr; // panorama with single-point images
    QLabel* sPanel3 = nullptr;       // "正在载入地图，请稍后...."
    QLabel* sPanel4 = nullptr;       // label text colour
    QLabel* sPanel5 = nullptr;       // label background
    QLabel* sPanel6 = nullptr;       // line colour
    QLabel* sPanel7 = nullptr;       // fill colour
    QLineEdit* sEdit1 = nullptr;     // fixed label text
    QLineEdit* sEdit2 = nullptr;     // map folder
    QPushButton* sButton1 = nullptr;
    QPushButton* sSpeedButton1 = nullptr;
    QPushButton* sBitBtn1 = nullptr;
    QLabel* Image1 = nullptr;
    QColorDialog* sColorDialog1 = nullptr;
    QPointer<ServiceRequest> m_preview;
};
