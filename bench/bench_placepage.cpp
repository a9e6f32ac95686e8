// The place pass's own work for one page, outside the request: read a reply of
// 20 entries into rows, then store them one by one, each with the next id and
// the place grid refreshed after it, and paint the grid — with 1,000,000 rows
// already in t_place. Goal: at most 100 ms a page.
//
// Usage: bench_placepage [rows] [pages]   (QT_QPA_PLATFORM=offscreen)

#include "BenchData.h"
#include "mainwindow/TForm1.h"
#include "places/PlaceSearch.h"
#include "places/PlaceTab.h"
#include "widgets/ResultGrid.h"
#include "widgets/ResultGridPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// A reply page as the service sends it: 20 entries, every detail key.
QString replyPage(int page)
{
    QStringList entries;
    for (int i = 0; i < 20; ++i) {
        const int n = page * 20 + i;
        entries.append(
            QStringLiteral(
                R"J({"name":"酒店(解放路%1店)","location":{"lat":39.9%1,"lng":116.4%1},"address":"解放路%1号",)J"
                R"J("telephone":"(010)62750001","uid":"a%1b","detail":1,"detail_info":{"distance":%1,)J"
                R"J("type":"hotel","tag":"酒店;快捷酒店","detail_url":"http://api.map.baidu.com/place/detail?uid=a%1b",)J"
                R"J("price":"150.0","shop_hours":"10:00-22:00","overall_rating":"4.5","service_rating":"4.4",)J"
                R"J("facility_rating":"4.3","hygiene_rating":"4.2","image_num":"11","groupon_num":2,)J"
                R"J("comment_num":"53","favorite_num":"17","checkin_num":"97"}})J")
                .arg(n));
    }
    return QStringLiteral(R"J({"status":0,"message":"ok","total":400,"results":[%1]})J").arg(entries.join(','));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int pages = argc > 2 ? std::atoi(argv[2]) : 20;
    QTemporaryDir dir;
    QElapsedTimer fill;
    fill.start();
    if (!BenchData::makeAppDir(dir.path()) || !BenchData::fillPlace(dir.path() + "/db/db.dat", rows)) {
        std::fprintf(stderr, "no data\n");
        return 1;
    }
    std::printf("t_place filled with %d rows in %.1f s\n", rows, fill.elapsed() / 1000.0);

    TForm1 form(dir.path());
    form.resize(1400, 900);
    form.show();
    while (!form.startupDone())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    PlaceTab* tab = form.placeTab();
    form.tabs()->setCurrentWidget(tab);
    QCoreApplication::processEvents();
    ResultGrid* grid = tab->gridPanel()->grid();

    PlaceSearchColumns search;
    search.type = QStringLiteral("城市区域");
    search.city = QStringLiteral("北京市");
    search.keyword = QStringLiteral("酒店");
    search.radius = "3000";
    const RowImages images{"http://api.map.baidu.com", RowMapSize{}, "7c2e19a04fb35d86e1a9c07b42d8f315"};

    QVector<double> read, store, paint, total;
    for (int p = 0; p < pages; ++p) {
        const QString reply = replyPage(p);
        QElapsedTimer t;
        t.start();
        const PlacePage page = PlaceSearch::readPage(reply, search, false, images);
        const qint64 readNs = t.nsecsElapsed();
        if (page.rows.size() != 20 || tab->storePage(page.rows).kind != PassStep::Next) {
            std::fprintf(stderr, "the page could not be stored\n");
            return 1;
        }
        const qint64 storeNs = t.nsecsElapsed();
        grid->viewport()->repaint();
        const qint64 allNs = t.nsecsElapsed();
        read.append(readNs / 1e6);
        store.append((storeNs - readNs) / 1e6);
        paint.append((allNs - storeNs) / 1e6);
        total.append(allNs / 1e6);
    }
    std::printf("one page of 20 entries with %d rows stored (median of %d pages):\n", rows, pages);
    std::printf("  read the reply     %8.2f ms\n", BenchData::median(read));
    std::printf("  store 20 rows, refresh after each  %8.2f ms\n", BenchData::median(store));
    std::printf("  paint the grid     %8.2f ms\n", BenchData::median(paint));
    std::printf("  page total         %8.2f ms (p90 %.2f ms, goal <= 100 ms)\n", BenchData::median(total),
                BenchData::percentile(total, 0.9));
    // The first page of a pass also reads which places of its search the store holds.
    std::printf("  first page's store %8.2f ms (reads the search's stored places once)\n", store.value(0));
    return 0;
}
