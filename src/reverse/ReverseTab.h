#pragma once

// The tab "反查经纬度": the coordinate entry box with its history, the
// coordinate list with its buttons and menu, the order box "纬-经", the reverse
// result grid DBGridEh2, and the reverse lookup pass that turns the waiting
// lines into addresses one per tick of Timer5.

#include "widgets/LookupTab.h"

class QCheckBox;

class ReverseTab : public LookupTab
{
    Q_OBJECT

public:
    explicit ReverseTab(const AppContext& context, QWidget* parent = nullptr);

    TextListModel* lines() const { return inputs()->list(0); }
    // The lines are read latitude first ("纬-经" ticked).
    bool latFirst() const;
    // The conversion window "转换" opens.
    void setConvertWindow(QDialog* window);

protected:
    void lookUp(ItemRun* run, const PassItem& item) override;

private:
    QCheckBox* latFirstCheck = nullptr; // sCheckBox1 "纬-经"
    QDialog* convertWindow = nullptr;
};
