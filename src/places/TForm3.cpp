/*
 * A settings window with one check box per column of a ResultGrid. It shows or hides those columns
 * on the grid it is given. boxes() pairs each caption with a field name; the constructor lays the
 * boxes out four to a row and stores each one's field on the box. showEvent copies the grid's
 * column visibility into the boxes, and a click writes the box's state back to the grid. Until
 * setGrid is called, the boxes neither reflect nor change anything.
 */
#include "TForm3.h"

#include "widgets/ResultGrid.h"

#include <QCheckBox>
#include <QGridLayout>

QVector<QPair<QString, QString>> TForm3::boxes()
{
    // Order matters: entry i becomes sCheckBox(i+1) and takes cell (i/4, i%4). The 31 entries fill
    // 8 rows.
    static const char* const table[][2] = {
        {"搜索城市", "search_city"},
        {"搜索关键字", "search_key"},
        {"所属分类", "place_type"},
        {"标签", "place_tag"},
        {"名称", "place_name"},
        {"地址", "place_address"},
        {"位置经纬度", "place_longitude_latitude"},
        {"距离", "place_distance"},
        {"地图", "place_map"},
        {"详情链接", "place_detail_url"},
        {"价格", "place_price"},
        {"营业时间", "place_shop_hours"},
        {"总体评分", "place_overall_rating"},
        {"口味评分", "place_taste_rating"},
        {"服务评分", "place_service_rating"},
        {"环境评分", "place_environment_rating"},
        {"星级评分", "place_facility_rating"},
        {"卫生评分", "place_hygiene_rating"},
        {"技术评分", "place_technology_rating"},
        {"图片数", "place_image_num"},
        {"团购数", "place_groupon_num"},
        {"优惠数", "place_discount_num"},
        {"评论数", "place_comment_num"},
        {"收藏数", "place_favorite_num"},
        {"签到数", "place_checkin_num"},
        {"唯一码", "place_uid"},
        {"搜索半径", "search_radus"},
        {"区域类型", "search_type"},
        {"中心经纬度", "search_longitude_latitude"},
        {"矩形经纬度", "search_bounds_longitude_latitude"},
        {"序号", "id"},
    };
    QVector<QPair<QString, QString>> out;
    for (const auto& [caption, field] : table)
        out.append({QString::fromUtf8(caption), QLatin1String(field)});
    return out;
}

TForm3::TForm3(QWidget* parent)
    : SecondaryWindow(QStringLiteral("TForm3"), QStringLiteral("表格设置"), parent)
{
    // A fixed-size window with only a close box, above the others.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowStaysOnTopHint);
    auto* layout = new QGridLayout(this);
    // The window takes the size its boxes need and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    const auto described = boxes();
    for (int i = 0; i < described.size(); ++i) {
        auto* box = new QCheckBox(described.at(i).first, this);
        box->setObjectName(QStringLiteral("sCheckBox%1").arg(i + 1));
        // The field travels on the box as a property, so showEvent and boxClick find the column
        // without a second list.
        box->setProperty("field", described.at(i).second);
        // clicked fires only on a user click, not on setChecked. Syncing the boxes in showEvent
        // therefore does not hide or show any column.
        connect(box, &QAbstractButton::clicked, this, [this, box] { boxClick(box); });
        layout->addWidget(box, i / 4, i % 4);
        m_boxes.append(box);
    }
}

void TForm3::showEvent(QShowEvent* event)
{
    // Visibility is read anew on every show, so changes made to the grid elsewhere appear here.
    if (m_grid) {
        for (QCheckBox* box : m_boxes)
            box->setChecked(!m_grid->isColumnHidden(m_grid->columnOfField(box->property("field").toString())));
    }
    SecondaryWindow::showEvent(event);
}

void TForm3::boxClick(QCheckBox* box)
{
    // Without a grid the box still toggles, but no column changes.
    if (m_grid)
        m_grid->setColumnShown(m_grid->columnOfField(box->property("field").toString()), box->isChecked());
}
