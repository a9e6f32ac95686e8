/*
 * Maps a grid's object name to the descriptions of its two export buttons. Each entry lists
 * button, caption, hint, selectedRows, menu caption, compatibility button, its caption, timer and
 * compatAllRows, in that order. A name with no match gets an empty description list, with submenu
 * left at its default of true.
 */
#include "ExportButtons.h"

namespace ExportButtons {

GridExportButtons of(const QString& gridName)
{
    if (gridName == QLatin1String("DBGridEh1")) {
        // Here the all-rows button comes first in the menu order.
        return {{
            {"sSpeedButton18", "全部行", "导出全部行", false, "全部行", "sBitBtn4", "全部兼容行", "Timer3", true},
            {"sSpeedButton19", "选择行", "导出选择行", true, "选择行", "sBitBtn5", "选择兼容行", "Timer4", false},
        }};
    }
    if (gridName == QLatin1String("DBGridEh2")) {
        // In this grid the selected-rows button comes first, so its menu item does too.
        return {{
            {"sSpeedButton22", "选择行", "导出选择行", true, "选择行", "sSpeedButton27", "选择兼容行", "Timer6", false},
            {"sSpeedButton23", "全部行", "导出全部行", false, "全部行", "sSpeedButton26", "全部兼容行", "Timer2", true},
        }};
    }
    if (gridName == QLatin1String("DBGridEh3")) {
        // The hints are empty; the captions name the action themselves.
        return {{
            {"sSpeedButton45", "导出选择行", "", true, "选择行", "sSpeedButton52", "导出兼容行", "Timer10", false},
            {"sSpeedButton46", "导出全部行", "", false, "全部行", "sBitBtn9", "导出兼容全部行", "Timer11", true},
        }};
    }
    if (gridName == QLatin1String("DBGridEhaddress")) {
        // Both spreadsheet exports of the distance grid write all rows; no submenu.
        return {
            {
                {"sSpeedButton63", "导出选择行", "", true, "导出选择行", "sBitBtn10", "兼容导出距离", "Timer12", true},
                {"sSpeedButton64", "导出全部行", "", false, "导出全部行", "sBitBtn11", "兼容导出全部行", "Timer13",
                 true},
            },
            false};
    }
    if (gridName == QLatin1String("DBGridEhrm")) {
        // The road distances: no context menu, so no items.
        return {{
                    {"sSpeedButton72", "导出选择行", "", true, "导出选择行", "sBitBtn12", "兼容导出选择行", "Timer14",
                     false},
                    {"sSpeedButton73", "导出全部行", "", false, "导出全部行", "sBitBtn13", "兼容导出全部行", "Timer15",
                     true},
                },
                false};
    }
    // A grid without export gets no buttons.
    return {};
}

} // namespace ExportButtons
