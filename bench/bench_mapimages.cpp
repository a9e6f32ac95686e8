// "单点地图" on 1,000 selected forward rows against the simulator on loopback,
// which answers each picture at once: the time per row the program spends
// outside the request (reading the rows, naming, writing the file, the gauge),
// found as the whole run less the same 1,000 requests sent back to back through
// the same client (median of three of each, as loopback timing is noisy).
//
// Usage: bench_mapimages [rows]   (QT_QPA_PLATFORM=offscreen)

#include "BenchData.h"
#include "MapSim.h"
#include "UrlCatcher.h"
#include "forward/ForwardTab.h"
#include "mainwindow/TForm1.h"
#include "maps/MapImageButtons.h"
#include "maps/SinglePointImages.h"
#include "service/MapServiceClient.h"
#include "service/ServiceSession.h"
#include "widgets/ResultGrid.h"
#include "widgets/ResultGridPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <functional>

namespace {

// Every row's map address on the simulator: small pictures, so the answer is quick.
bool pointAtSimulator(const QString& dbPath, const QString& base)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench_mapimages");
        db.setDatabaseName(dbPath);
        ok = db.open()
             && QSqlQuery(db).exec("update t_geocoding set baidumap = '" + base
                                   + "/staticimage?center=' || baiduLongitude || ',' || baiduLatitude || "
                                     "'&markers=' || baiduLongitude || ',' || baiduLatitude || "
                                     "'&width=64&height=64&zoom=11'");
        db.close();
    }
    QSqlDatabase::removeDatabase("bench_mapimages");
    return ok;
}

// The same addresses fetched one after the other through the client, as the run does.
double requestsAlone(const QStringList& urls)
{
    QEventLoop loop;
    QTemporaryDir appDir;
    ServiceSession session{DataDir(appDir.path())};
    QObject context;
    int next = 0;
    std::function<void()> fetchNext = [&] {
        if (next == urls.size()) {
            loop.quit();
            return;
        }
        MapServiceClient::getBytes(session, urls.at(next++), SinglePointImages::TimeoutMs, &context,
                                   [&](const ServiceReply&) { fetchNext(); });
    };
    QElapsedTimer t;
    t.start();
    fetchNext();
    loop.exec();
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rows = args.size() > 1 ? args.at(1).toInt() : 1000;
    mapsim::Server sim;
    if (!sim.start(0))
        return 1;
    const QString base = "http://" + QString::fromStdString(sim.hostPort());
    QTemporaryDir dir;
    BenchData::makeAppDir(dir.path());
    const QString dbPath = dir.path() + "/db/db.dat";
    if (!BenchData::fillForward(dbPath, rows) || !pointAtSimulator(dbPath, base))
        return 1;
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    int written = 0;
    QVector<double> runs;
    QStringList urls;
    {
        TForm1 form(dir.path());
        form.show();
        while (!form.startupDone())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ResultGridPanel* panel = form.forwardTab()->gridPanel();
        panel->grid()->selectAll();
        SinglePointImages* single = panel->findChild<MapImageButtons*>()->singlePoint();
        QEventLoop loop;
        QObject::connect(single, &SinglePointImages::finished, &loop, &QEventLoop::quit);
        for (int round = 0; round < 3; ++round) {
            sim.clearRequests();
            QElapsedTimer t;
            t.start();
            form.findChild<QAbstractButton*>("sSpeedButton17")->click();
            if (single->running())
                loop.exec();
            runs << t.nsecsElapsed() / 1e9;
        }
        written = int(QDir(dir.path() + "/db/map").entryList({"*.jpg"}, QDir::Files).size());
        for (const mapsim::Request& r : sim.requests("/staticimage"))
            urls << base + QString::fromStdString(r.target);
    }
    QVector<double> alones;
    for (int round = 0; round < 3; ++round)
        alones << requestsAlone(urls);
    const double run = BenchData::median(runs);
    const double alone = BenchData::median(alones);
    QDesktopServices::unsetUrlHandler("file");
    std::printf("单点地图 on %d selected forward rows: %d pictures in %.3f s (%.2f ms per row); the same requests "
                "alone %.3f s; outside the request %.2f ms per row (target <= 5 ms)\n",
                rows, written, run, 1000 * run / rows, alone, 1000 * (run - alone) / rows);
    return written == rows && catcher.urls.size() == 3 ? 0 : 1;
}
