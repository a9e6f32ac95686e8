// The forward pass under a pace (db/service.ini "qps") against the simulator on
// loopback, in the current generation of the service (the address lookup and
// the point lookup are two services, each with its own quota):
//  1. the simulator allows 30 requests a second per service and the program is
//     told qps=30: items per second over the whole pass, and the simulator's
//     "too busy" refusals (the goal: >= 28 items a second, no refusal);
//  2. no quota at the simulator, qps=1000, 1,000,000 rows already stored:
//     items per second (the goal: >= 500), and beside it the same pass with a
//     pace too high to matter, with the process's CPU time, to show what
//     bounds it.
//
// Usage: bench_pace [items at 30/s] [items at 1000/s] [stored rows]   (QT_QPA_PLATFORM=offscreen)

#include "BenchData.h"
#include "MapSim.h"
#include "core/TextList.h"
#include "core/TextListModel.h"
#include "forward/ForwardTab.h"
#include "mainwindow/TForm1.h"
#include "widgets/BatchPass.h"
#include "widgets/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

qint64 storedRows(const QString& dbPath)
{
    qint64 count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench_pace");
        db.setDatabaseName(dbPath);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec("select count(*) from t_geocoding") && q.next())
                count = q.value(0).toLongLong();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("bench_pace");
    return count;
}

struct PassFigures
{
    double seconds = 0;
    double cpu = 0; // the whole process: the program and the simulator's threads
    qint64 stored = 0;
    bool ok = false;
};

// A forward pass over `addresses` in the program folder `appDir`, from the click to the end.
PassFigures runPass(const QString& appDir, const QStringList& addresses, const QString& host, double qps)
{
    QFile ini(appDir + "/db/service.ini");
    if (!ini.open(QIODevice::WriteOnly))
        return {};
    ini.write(QStringLiteral("[set]\r\nhost=%1\r\napi=v3\r\nqps=%2\r\n").arg(host).arg(qps).toUtf8());
    ini.close();
    // The waiting list as the program finds it at start.
    if (!TextList::save(appDir + "/db/address.txt", addresses))
        return {};

    PassFigures figures;
    const qint64 before = storedRows(appDir + "/db/db.dat");
    {
        TForm1 form(appDir);
        form.show();
        while (!form.startupDone())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (form.forwardTab()->addresses()->count() != addresses.size())
            return {};
        form.findChild<QTimer*>("Timer1")->setInterval(0);
        auto* button = form.findChild<QAbstractButton*>("sSpeedButton1");
        BatchPass* pass = form.forwardTab()->pass();
        bool ended = false;
        QObject::connect(pass, &BatchPass::becameIdle, [&] { ended = true; });
        QElapsedTimer t;
        t.start();
        const double cpuBefore = cpuSeconds();
        button->click();
        while (!ended)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        figures.seconds = t.nsecsElapsed() / 1e9;
        figures.cpu = cpuSeconds() - cpuBefore;
        figures.ok = form.forwardTab()->addresses()->isEmpty();
        for (const MessageBox::Shown& shown : MessageBox::takeRecorded())
            if (shown.text != QStringLiteral("您好，经纬度已经查询完毕"))
                std::fprintf(stderr, "the pass said: %s\n", qPrintable(shown.text));
    }
    figures.stored = storedRows(appDir + "/db/db.dat") - before;
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The finish message is recorded, not shown: nobody is there to close it.
    MessageBox::setRecording(true);
    const int paced = argc > 1 ? atoi(argv[1]) : 3000;
    const int fast = argc > 2 ? atoi(argv[2]) : 10000;
    const int rows = argc > 3 ? atoi(argv[3]) : 1000000;

    mapsim::Server sim;
    if (!sim.start(0)) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }
    const QString host = QString::fromStdString(sim.hostPort());
    // Every address is known, so each item makes both lookups.
    const QStringList addresses = BenchData::addresses(qMax(paced, fast));
    for (int i = 0; i < addresses.size(); ++i) {
        mapsim::Place place;
        place.address = addresses.at(i).toStdString();
        place.lng = 113.9 + (i % 1000) / 10000.0;
        place.lat = 22.5 + (i / 1000) / 10000.0;
        place.formattedAddress = place.address + "附近";
        sim.addPlace(place);
    }

    QTemporaryDir quiet;
    if (!BenchData::makeAppDir(quiet.path())) {
        std::fprintf(stderr, "cannot create the program folder\n");
        return 1;
    }
    sim.setQuota(30);
    const PassFigures thirty = runPass(quiet.path(), addresses.mid(0, paced), host, 30);
    std::printf("quota 30/s per service, qps=30: %d addresses in %.1f s = %.1f items/s, %d refusals (401), %lld rows "
                "stored%s\n",
                paced, thirty.seconds, paced / thirty.seconds, sim.quotaRefusals(), thirty.stored,
                thirty.ok ? "" : ", LIST NOT EMPTY");
    std::printf("  goal: >= 28 items/s with no refusal\n");
    sim.setQuota(0);
    QTemporaryDir full;
    if (!BenchData::makeAppDir(full.path()) || !BenchData::fillForward(full.path() + "/db/db.dat", rows)) {
        std::fprintf(stderr, "cannot fill the store\n");
        return 1;
    }
    const QStringList batch = addresses.mid(0, fast);
    const PassFigures thousand = runPass(full.path(), batch, host, 1000);
    std::printf("no quota, qps=1000, %d rows stored: %d addresses in %.2f s = %.0f items/s (%lld rows stored%s); "
                "CPU %.2f s of %.2f s wall\n",
                rows, fast, thousand.seconds, fast / thousand.seconds, thousand.stored,
                thousand.ok ? "" : ", LIST NOT EMPTY", thousand.cpu, thousand.seconds);
    const PassFigures unpaced = runPass(full.path(), batch, host, 1e6);
    std::printf("  the same with qps=1000000 (the pace out of the way): %.0f items/s; CPU %.2f s of %.2f s wall\n",
                fast / unpaced.seconds, unpaced.cpu, unpaced.seconds);
    std::printf("  goal: >= 500 items/s at qps=1000\n");
    return thirty.ok && thousand.ok && unpaced.ok ? 0 : 1;
}
