// "动态地图" on 10,000 selected forward rows: the whole run through the real
// window (rows read from the store, one page per row written into db/map),
// its time and the process's peak memory.
//
// Usage: bench_mappages [rows]   (QT_QPA_PLATFORM=offscreen)

#include "BenchData.h"
#include "UrlCatcher.h"
#include "forward/ForwardTab.h"
#include "mainwindow/TForm1.h"
#include "widgets/ProgressPanel.h"
#include "widgets/ResultGrid.h"
#include "widgets/ResultGridPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // An argument that is not a number gives 0 rows.
    const int rows = args.size() > 1 ? args.at(1).toInt() : 10000;
    QTemporaryDir dir;
    BenchData::makeAppDir(dir.path());
    if (!BenchData::fillForward(dir.path() + "/db/db.dat", rows))
        return 1;
    UrlCatcher catcher;
    // Routes every "file" URL the program opens to the catcher instead of a real folder window, so
    // the opens can be counted.
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    int written = 0;
    double seconds = 0;
    double longest = 0;
    {
        TForm1 form(dir.path());
        form.show();
        while (!form.startupDone())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ResultGrid* grid = form.forwardTab()->gridPanel()->grid();
        // Selecting every row makes the button below act on all of them.
        grid->selectAll();
        QElapsedTimer t;
        t.start();
        form.findChild<QAbstractButton*>("sSpeedButton55")->click();
        // The job is driven to its end here. Its return value is the longest step in ms, which is
        // checked against the 50 ms target.
        longest = BenchData::runJob(form.forwardTab()->gridPanel()->progress()->job());
        seconds = t.nsecsElapsed() / 1e9;
        written = int(QDir(dir.path() + "/db/map").entryList({"*.html"}, QDir::Files).size());
    }
    QDesktopServices::unsetUrlHandler("file");
    // peakRssKb is divided by 1024 in whole numbers, so 153,600 KB prints as 150 MB.
    std::printf("动态地图 on %d selected forward rows: %d pages in %.2f s, peak %ld MB (target <= 5 s, <= 100 MB); "
                "folder opened %d time(s); longest step %.1f ms (target <= 50)\n",
                rows, written, seconds, BenchData::peakRssKb() / 1024, int(catcher.urls.size()), longest);
    // The exit code is 0 only when one page exists per row and the folder was opened exactly once.
    return written == rows && catcher.urls.size() == 1 ? 0 : 1;
}
