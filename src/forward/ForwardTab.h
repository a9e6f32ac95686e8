#pragma once

// The tab "reviv": the address entry box with its history, the address list and
// its other-info list with their buttons and menu, the city prefix and the
// coordinate-order boxes, the forward result grid DBGridEh1, and the forward
// lookup pass that resolves the waiting addresses one per tick of Timer1.

#include "widgets/LookupTab.h"

class QCheckBox;
class QComboBox;

class ForwardTab : public LookupTab
{
    Q_OBJECT

public:
    explicit ForwardTab(const AppContext& context, QWidget* parent = nullptr);

    // First show: "纬-经", the city box's items, "定位" and the city box's text
    // (a restored tick counts as a click). Each file gives up on its first error.
    void restoreOptions();
    // Close: the city box's text, then its items.
    Outcome saveCityText();
    Outcome saveCityItems();
    // The city box's items differ from what the first show loaded.
    bool cityItemsChanged() const;

    TextListModel* addresses() const { return inputs()->list(0); }
    TextListModel* otherInfo() const { return inputs()->list(1); }

    // City prefix and coordinate order.
    void sCheckBox2Click();
    void sCheckBox3Click();
    void sComboBox4Select();
    // Fetches the IP-location page and puts the located city into the city box.
    void locate();

protected:
    void lookUp(ItemRun* run, const PassItem& item) override;

private:
    // Whether any other-info line has text (the rule for the other info stored with an address).
    bool otherInfoHasText();

    QComboBox* cityPrefixBox = nullptr;   // sComboBox4
    QCheckBox* cityPrefixCheck = nullptr; // sCheckBox3 "定位"
    QCheckBox* latFirstCheck = nullptr;   // sCheckBox2 "纬-经"
    QStringList m_loadedCityItems;        // as myposition.txt held them
    int m_otherInfoText = -1;             // otherInfoHasText(): -1 not known yet
};
