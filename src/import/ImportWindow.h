#pragma once

// An import window: fills input lists of the main window from a text file or a
// workbook sheet. The coordinate import (TForm5) and the address import (TForm6)
// are this one window with their descriptions.
//
// A text file is appended at once. A workbook shows its sheets; the chosen
// sheet is previewed (its first rows, the full row count in the footer) with
// its titles on the row chosen in "标题行" (the first by default), the mapping
// grid pairs the values the import needs with the sheet's titles (matched
// again whenever the titles change), and
// "开始导入" reads the sheet's entries, one per row, and a job appends them to
// the lists in chunks from the event loop, with the gauge and "取消": a block of
// rows per chunk (a million rows cost a few model insertions, not a million);
// the lists paired line by line get their blocks together, and a cancel keeps
// the rows that joined the lists before it.
//
// With "保留原表各列" ticked the import keeps the sheet in the store (its book,
// name and title row) and, chunk by chunk, each row's number and cells, each
// chunk in one transaction before its entries join the lists with the ids of
// their rows: a crash in between leaves at worst kept rows without lines,
// never a line without its row.

#include "ImportMapping.h"
#include "SheetReader.h"
#include "widgets/AppContext.h"
#include "widgets/SecondaryWindow.h"

#include <QVector>

#include <memory>

class MappingModel;
class QCheckBox;
class PreviewModel;
class ProgressPanel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class TextListModel;
class TitleDelegate;

struct ImportDescription
{
    QString name;       // "TForm5"
    QString caption;    // "批量载入经纬度"
    QString table;      // the mapping table, "t_inport"
    QStringList fields; // the mapping rows' keys in entry order: "Longitude", "Latitude"
    // true: the values of a row joined by "," into one entry of the first list;
    // false: value i to list i (the addresses and their other information).
    bool joined = true;
    // Keys that may be left without a title: their entries are empty.
    QStringList optional = {};
    // The kind of sheet kept with "保留原表各列" (see SourceSheets).
    QString sourceKind = {};
};

class ImportWindow : public SecondaryWindow
{
    Q_OBJECT

public:
    // `targets`: the lists the entries go to, the first one also takes the lines of a text file.
    // `sources`: the list paired with them that takes each entry's link to its
    // kept sheet row when "保留原表各列" is ticked.
    ImportWindow(const ImportDescription& desc, const AppContext& context, const QVector<TextListModel*>& targets,
                 TextListModel* sources, QWidget* parent);
    ~ImportWindow() override;

    static QString fileFilter();
    // The preview's footer cells ("合计：", the row count).
    QStringList footerTexts() const;
    QStringList sheetTitles() const { return m_scan.titles; }

    void sSpeedButton2Click(); // 选择文件
    void sComboBox1Change();   // another sheet
    void titleRowChange();     // another title row
    void sSpeedButton1Click(); // 开始导入

    // Closing: allowed, except that while an import runs it is that import's cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void importText(const QString& path);
    bool openWorkbook(const QString& path);
    // Reads the chosen sheet with its titles on the chosen row, shows it and
    // matches the mapping to its titles; a store failure is said unless
    // `tellStoreFailure` is false (it has just been said).
    void showSheet(bool tellStoreFailure);
    void showFooter();
    // The first `lists` targets (and the links, when `links`) take their staged entries.
    void appendStaged(int lists, bool links);
    void tell(const QString& text);
    // The mapping grid shows the store's mapping again; a failure is reported
    // unless `tellFailure` is false (the store's failure has just been said).
    void reloadMapping(bool tellFailure = true);

    ImportDescription m_desc;
    AppContext m_context;
    QVector<TextListModel*> m_targets;
    TextListModel* m_sources = nullptr;
    ImportMapping m_mapping;
    std::unique_ptr<SheetReader> m_reader;
    QString m_workbookPath;
    SheetScan m_scan;
    bool m_busy = false;

    QLineEdit* sEdit1 = nullptr;
    QPushButton* sSpeedButton2 = nullptr;
    QComboBox* sComboBox1 = nullptr;
    QSpinBox* sSpinEdit1 = nullptr;      // 标题行
    QCheckBox* keepSheetCheck = nullptr; // 保留原表各列
    QPushButton* sSpeedButton1 = nullptr;
    QTableView* DBGridEh1 = nullptr;
    QTableView* DBGridEh2 = nullptr;
    QWidget* m_footer = nullptr;
    QLabel* m_footerFirst = nullptr;
    QLabel* m_footerSecond = nullptr;
    PreviewModel* m_preview = nullptr;
    MappingModel* m_mappingModel = nullptr;
    TitleDelegate* m_titles = nullptr;
    ProgressPanel* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;
};
