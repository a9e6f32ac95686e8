// Forward lookup costs that do not depend on the network:
//  1. one item's own work — take the id, insert the row, refresh the forward
//     view and repaint the grid, save the two waiting lists — with 10,000
//     addresses waiting, on an empty table and on one of 1,000,000 rows;
//  2. the deferred load on 1,000,000 rows: open the forward view and paint the grid.
//
// Usage: bench_forward [rows] [iterations]   (QT_QPA_PLATFORM=offscreen)

#include "BenchData.h"
#include "core/PassItem.h"
#include "core/StoreViewModel.h"
#include "core/TextListModel.h"
#include "forward/ForwardTab.h"
#include "mainwindow/TForm1.h"
#include "widgets/InputListPanel.h"
#include "widgets/ResultGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

struct ItemCost
{
    double median = 0; // take the id, insert, refresh the view, save both lists
    double p90 = 0;
    double paint = 0; // median repaint of the grid afterwards
    double lists = 0; // median of the two list updates within the item
};

ItemCost measureItem(const QString& appDir, int iterations, int waitingLines = 10000)
{
    TForm1 form(appDir);
    form.resize(1400, 900);
    form.show();
    while (!form.startupDone())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ForwardTab* tab = form.forwardTab();
    const QStringList waiting = BenchData::addresses(waitingLines);
    tab->addresses()->setItems(waiting);
    tab->otherInfo()->setItems(waiting);
    QCoreApplication::processEvents();
    // The lists as the deferred load leaves them: on disk.
    if (!tab->inputs()->savePending())
        std::fprintf(stderr, "the lists could not be saved\n");

    QVector<double> ms;
    QVector<double> paint;
    QVector<double> listMs;
    for (int i = 0; i < iterations; ++i) {
        StoreRow row{
            {"baiduaddress", QStringLiteral("广东省深圳市南山区科技园南区%1栋").arg(i)},
            {"baiduelseinfo", QStringLiteral("客户")},
            {"baiduLongitude", "113.953"},
            {"baiduLatitude", "22.540"},
            {"baidulnglat", "113.953,22.540"},
            {"baiduprecise", QStringLiteral("高")},
            {"baiduconfidence", "80"},
            {"baidulevel", QStringLiteral("门址")},
            {"baiduaddressdetail", QStringLiteral("广东省深圳市南山区")},
            {"baidumap", "http://api.map.baidu.com/staticimage?center=113.953,22.540"},
            {"baidupanorama", "http://api.map.baidu.com/panorama?width=500"},
        };
        QElapsedTimer t;
        t.start();
        // What a step does around its requests: bring the list files up to date, store the
        // row with the next id, refresh the view, take the lines from the lists, and bring
        // the list files up to date again (the journal, not a rewrite of the lists).
        const PassItem item(tab->addresses(), {tab->otherInfo()});
        QElapsedTimer lists;
        lists.start();
        bool ok = bool(tab->inputs()->savePending());
        qint64 listNs = lists.nsecsElapsed();
        ok = ok && form.store()->insertAllWithNextIds("t_geocoding", {row}).ok();
        if (ok) {
            tab->viewModel()->refresh();
            (void)item.consume();
        }
        lists.restart();
        ok = ok && tab->inputs()->savePending();
        listNs += lists.nsecsElapsed();
        listMs.append(listNs / 1e6);
        if (!ok)
            std::fprintf(stderr, "the item could not be saved or stored\n");
        const qint64 work = t.nsecsElapsed();
        tab->grid()->viewport()->repaint();
        ms.append(work / 1e6);
        paint.append((t.nsecsElapsed() - work) / 1e6);
    }
    return {BenchData::median(ms), BenchData::percentile(ms, 0.9), BenchData::median(paint), BenchData::median(listMs)};
}

double measureDeferredLoad(const QString& appDir)
{
    TForm1 form(appDir);
    form.resize(1400, 900);
    form.show(); // first show: opens the store, arms the 300 ms deferred load
    QCoreApplication::processEvents();
    form.findChild<QTimer*>("Timer8")->stop();
    QElapsedTimer t;
    t.start();
    form.Timer8Timer();
    form.forwardTab()->grid()->viewport()->repaint();
    const double ms = t.nsecsElapsed() / 1e6;
    if (form.forwardTab()->grid()->model()->rowCount() <= 0)
        std::fprintf(stderr, "deferred load showed no rows\n");
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? atoi(argv[1]) : 1000000;
    const int iterations = argc > 2 ? atoi(argv[2]) : 200;

    QTemporaryDir empty;
    QTemporaryDir full;
    if (!BenchData::makeAppDir(empty.path()) || !BenchData::makeAppDir(full.path())) {
        std::fprintf(stderr, "cannot create the program folders\n");
        return 1;
    }
    QElapsedTimer fill;
    fill.start();
    if (!BenchData::fillForward(full.path() + "/db/db.dat", rows)) {
        std::fprintf(stderr, "cannot fill the store\n");
        return 1;
    }
    std::printf("filled %d forward rows in %.1f s\n", rows, fill.elapsed() / 1000.0);

    const ItemCost small = measureItem(empty.path(), iterations);
    const ItemCost large = measureItem(full.path(), iterations);
    std::printf("forward item (list files current, take id, insert, refresh view, lines taken, list files current),\n"
                "10,000 addresses waiting, %d items:\n",
                iterations);
    std::printf("  empty table:   median %.2f ms, p90 %.2f ms (list files %.2f ms); then grid repaint %.2f ms\n",
                small.median, small.p90, small.lists, small.paint);
    std::printf("  %d rows:  median %.2f ms, p90 %.2f ms; then grid repaint %.2f ms\n", rows, large.median, large.p90,
                large.paint);
    std::printf("  ratio %.2f (targets: median <= 5 ms, ratio <= 2)\n",
                small.median > 0 ? large.median / small.median : 0.0);

    QTemporaryDir million;
    BenchData::makeAppDir(million.path());
    const ItemCost longList = measureItem(million.path(), iterations, 1000000);
    std::printf("  1,000,000 addresses waiting (and 1,000,000 other-info lines), empty table: median %.2f ms, p90 "
                "%.2f ms, of which the list files %.2f ms (target: median <= 5 ms)\n",
                longList.median, longList.p90, longList.lists);

    // A fresh folder copy, so the row count is not cached from the runs above.
    QTemporaryDir cold;
    BenchData::makeAppDir(cold.path());
    QFile::remove(cold.path() + "/db/db.dat");
    QFile::copy(full.path() + "/db/db.dat", cold.path() + "/db/db.dat");
    const double load = measureDeferredLoad(cold.path());
    std::printf("deferred load, %d rows: forward view opened and grid painted in %.1f ms (target <= 100 ms)\n", rows,
                load);
    return 0;
}
