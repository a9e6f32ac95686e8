/*
 * Adds single-point and multi-point map buttons, with matching menu items, to the grid panel of
 * one of three tables, all sharing m_run for taking the selection, reading rows and reporting. The
 * single button hands over to SinglePointImages. The multi button fills the chooser TForm7 with
 * the selected rows and opens it. The hidden generator button, registered with the CentreHandOver
 * under the table's chooser mode, then reads the selection again, asks the map service for one
 * picture around the handed-over centre and writes it into the map folder.
 */
#include "MapImageButtons.h"

#include "MapFolder.h"
#include "SinglePointImages.h"
#include "StaticMapSettings.h"
#include "core/StoreViewModel.h"
#include "distance/TForm7.h"
#include "service/MapServiceClient.h"
#include "service/ServiceSession.h"
#include "widgets/CentreHandOver.h"
#include "widgets/MessageBox.h"
#include "widgets/ResultGrid.h"
#include "widgets/ResultGridPanel.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {

// The names of one tab's picture buttons and menu items.
struct ButtonNames
{
    // namesOf matches this against the panel's table in any letter case.
    const char* table;
    const char* single;
    const char* singleHint;
    const char* multi;
    const char* multiHint;
    const char* generator;
    const char* generatorCaption;
    // The object names of the menu items that click the single and multi buttons.
    const char* singleItem;
    const char* multiItem;
};

// A panel of any other table gets no buttons at all.
const ButtonNames buttonNames[] = {
    {"t_geocoding", "sSpeedButton17", "生成单点静态地图", "sSpeedButton39", "生成多点静态地图", "sSpeedButton38",
     "生成多点地图", "N9", "N10"},
    {"t_ingeocoding", "sSpeedButton21", "生成单点地图", "sSpeedButton41", "生成多点地图", "sSpeedButton40",
     "生成多点地图", "N30", "N31"},
    {"t_place", "sSpeedButton48", "生成单点地图", "sSpeedButton49", "生成多点地图", "sSpeedButton53", "多点地图生成",
     "N86", "N87"},
};

const ButtonNames* namesOf(const QString& table)
{
    for (const ButtonNames& names : buttonNames)
        if (table.compare(QLatin1String(names.table), Qt::CaseInsensitive) == 0)
            return &names;
    return nullptr;
}

// A control of the main window itself by name (not one of a secondary window:
// the settings window and the chooser have an sEdit1 of their own).
template <typename T> T* mainWindowControl(QWidget* inside, const char* name)
{
    // A control inside a child window reports that window from window(), so it is skipped, and the
    // first control of the main window itself wins.
    QWidget* window = inside->window();
    for (T* control : window->findChildren<T*>(QLatin1String(name)))
        if (control->window() == window)
            return control;
    return nullptr;
}

} // namespace

MapImageButtons::MapImageButtons(ResultGridPanel* panel, const AppContext& context, TForm7* chooser,
                                 CentreHandOver* centre)
    : QObject(panel)
    , m_panel(panel)
    , m_context(context)
    , m_chooser(chooser)
    , m_centre(centre)
    , m_run(panel)
{
    const ButtonNames* names = namesOf(panel->description().table);
    const std::optional<MapImageColumns> columns = MapImageColumns::ofTable(panel->description().table);
    // If either lookup fails, the object stays attached to the panel with no buttons and no
    // SinglePointImages.
    if (!names || !columns)
        return;
    m_columns = *columns;
    m_single = new SinglePointImages(m_run, m_columns, context.dataDir, context.session, this);

    QPushButton* single =
        addButton(QLatin1String(names->single), QStringLiteral("单点地图"), QString::fromUtf8(names->singleHint));
    QPushButton* multi =
        addButton(QLatin1String(names->multi), QStringLiteral("多点地图"), QString::fromUtf8(names->multiHint));
    // Only the chooser clicks the generator.
    QPushButton* generator =
        addButton(QLatin1String(names->generator), QString::fromUtf8(names->generatorCaption), QString());
    generator->hide();
    connect(single, &QAbstractButton::clicked, this, &MapImageButtons::singlePointClick);
    connect(multi, &QAbstractButton::clicked, this, &MapImageButtons::multiPointClick);
    connect(generator, &QAbstractButton::clicked, this, &MapImageButtons::generatorClick);
    // Without a CentreHandOver the generator is never registered and multiPointClick returns at
    // once, so the multi button does nothing.
    if (m_centre)
        m_centre->addGenerator(m_columns.chooserMode, generator);

    if (QMenu* menu = panel->menu()) {
        addMenuItem(QLatin1String(names->singleItem), single);
        addMenuItem(QLatin1String(names->multiItem), multi);
        // Every insertion goes before the columns action, giving the single item, the multi item,
        // a separator, then the columns action.
        menu->insertSeparator(panel->columnsAction());
    }
}

QPushButton* MapImageButtons::addButton(const QString& name, const QString& caption, const QString& hint)
{
    auto* button = new QPushButton(caption, m_panel);
    button->setObjectName(name);
    if (!hint.isEmpty())
        button->setToolTip(hint);
    m_run.addButton(button);
    return button;
}

void MapImageButtons::addMenuItem(const QString& name, QPushButton* button)
{
    QMenu* menu = m_panel->menu();
    // The item reads "生成" plus the button's caption, e.g. "生成单点地图".
    auto* item = new QAction(QStringLiteral("生成") + button->text(), menu);
    item->setObjectName(name);
    // The grid is disabled while the item's button acts.
    connect(item, &QAction::triggered, this, [this, button] {
        // click() runs the handlers before returning, so the grid is disabled only for that time;
        // a request the handler starts may still be pending when the grid is enabled again.
        m_panel->grid()->setEnabled(false);
        button->click();
        m_panel->grid()->setEnabled(true);
    });
    menu->insertAction(m_panel->columnsAction(), item);
}

void MapImageButtons::singlePointClick()
{
    m_single->start();
}

void MapImageButtons::multiPointClick()
{
    // Does nothing, and shows no message, when there is no chooser, no hand-over or no open view.
    if (!m_chooser || !m_centre || !m_panel->viewModel()->isOpen())
        return;
    const Result<TakenRows> taken = m_run.takeSelection();
    if (!taken) {
        m_run.report(taken.outcome(), QString());
        return;
    }
    // Two rows are the least a multi-point map takes; a single row gets a message instead.
    if ((*taken).size() < 2) {
        MessageBox::information(m_panel, m_panel->window()->windowTitle(), QStringLiteral("请至少选择两行记录"));
        return;
    }
    QStringList labels;
    QStringList points;
    // Unlike generatorClick, no row is skipped here: the chooser gets a label and a point for each
    // selected row, empty points included, in the same order.
    const Outcome read = m_run.read(*taken, m_columns.fields(), [&](qsizetype, const QStringList& values) {
        const MapImageRow row = MapImageRow::from(m_columns, values);
        labels << row.label;
        points << row.point;
        return true;
    });
    if (!read) {
        m_run.report(read, QString());
        return;
    }
    m_chooser->fill(labels, points);
    // The table's chooser mode goes into the hand-over's source field before the chooser opens.
    m_centre->source()->setText(m_columns.chooserMode);

    // The place search's circle centre, when a circle is searched, is offered as the centre.
    auto* circle = mainWindowControl<QAbstractButton>(m_panel, "sCheckBox7");
    auto* lng = mainWindowControl<QLineEdit>(m_panel, "sEdit2");
    auto* lat = mainWindowControl<QLineEdit>(m_panel, "sEdit1");
    auto* name = mainWindowControl<QLabel>(m_panel, "sLabel31");
    // The centre is preset only for mode "2" with the circle box checked and all four controls
    // found; otherwise the chooser opens with just the filled rows.
    if (m_columns.chooserMode == QLatin1String("2") && circle && circle->isChecked() && lng && lat && name)
        m_chooser->preset(lng->text().trimmed(), lat->text().trimmed(), name->text());
    m_chooser->open();
}

void MapImageButtons::generatorClick()
{
    if (!m_centre || m_run.blocked())
        return;
    const DataDir& dataDir = m_context.dataDir;
    // The settings and the folder are read again on each generation, so any change made since the
    // last map applies.
    const StaticMapSettings settings = StaticMapSettings::load(dataDir, StaticMapSettings::readerDefaults(dataDir));
    const QString folder = MapFolder::settle(settings.mapPaths, dataDir);

    // Rows without a point are left out; the others keep their place in the selection.
    QVector<RowImageAddress::Point> points;
    // Counts every row read, with or without a point, so each point keeps its place number: of
    // three rows where the second has no point, the points are numbered 1 and 3.
    qint64 selected = 0;
    qsizetype last = -1; // the last row read: made current
    QString lastName;
    const Result<TakenRows> taken = m_run.takeSelection();
    if (!taken) {
        m_run.report(taken.outcome(), QString());
        return;
    }
    const Outcome read = m_run.read(*taken, m_columns.fields(), [&](qsizetype i, const QStringList& values) {
        last = i;
        const MapImageRow row = MapImageRow::from(m_columns, values);
        ++selected;
        lastName = row.name;
        if (row.hasPoint())
            points.append({selected, row.point, row.address});
        return true;
    });
    if (!read) {
        m_run.report(read, QString());
        return;
    }
    // The current row moves only after the whole selection has been read.
    m_run.makeCurrent(*taken, last);
    const QString centre = m_centre->point()->text();
    const QString url = RowImageAddress::multiPoint(m_context.session->settings().baseUrl(), centre, settings, points);
    // The file name is fixed now, using the time of the request rather than the time of the reply.
    const QString file = MapFolder::file(folder, MapImages::multiPointFile(Naming::parse(settings.names), m_columns,
                                                                           centre, m_centre->label()->text(), lastName,
                                                                           selected, QDateTime::currentDateTime()));
    MapServiceClient::getBytes(*m_context.session, url, SinglePointImages::TimeoutMs, this,
                               [this, url, file, folder](const ServiceReply& reply) {
                                   // A reply that is no picture (the service's refusal) is said, never saved as one.
                                   std::optional<QString> reason =
                                       reply.ok ? MapImages::notAPicture(reply.body) : reply.errorString;
                                   if (reason) {
                                       // The message gives the address as MapImages::withoutQuery
                                       // leaves it, then a full-width colon and the reason.
                                       m_run.report(Outcome(FailureKind::Network, MapImages::withoutQuery(url)
                                                                                      + QStringLiteral("：") + *reason),
                                                    folder);
                                       return;
                                   }
                                   m_run.report(MapImages::writePicture(file, reply.body), folder);
                               });
}
