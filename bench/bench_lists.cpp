// The waiting lists at 100,000 addresses (with as many other-info lines):
//  - the deferred load that reads address.txt and elseinfor.txt into the lists,
//  - "去重" (sort by the user's collation and thin both lists),
//  - the save of both list files at the start of every forward item.
//
// Usage: bench_lists [lines] [saves]   (QT_QPA_PLATFORM=offscreen)

#include "BenchData.h"
#include "core/TextList.h"
#include "core/TextListModel.h"
#include "forward/ForwardTab.h"
#include "mainwindow/TForm1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const int lines = argc > 1 ? atoi(argv[1]) : 100000;
    const int saves = argc > 2 ? atoi(argv[2]) : 50;

    QTemporaryDir dir;
    BenchData::makeAppDir(dir.path());
    QStringList addresses = BenchData::addresses(lines);
    // Unsorted, with a duplicate every tenth line, as pasted lists are.
    for (int i = 0; i < lines; i += 10)
        addresses[i] = addresses.value(i + 5);
    std::reverse(addresses.begin(), addresses.end());
    if (!TextList::save(dir.path() + "/db/address.txt", addresses)
        || !TextList::save(dir.path() + "/db/elseinfor.txt", addresses)) {
        std::fprintf(stderr, "cannot write the lists\n");
        return 1;
    }

    TForm1 form(dir.path());
    form.resize(1400, 900);
    form.show();
    QCoreApplication::processEvents();
    ForwardTab* tab = form.forwardTab();

    QElapsedTimer t;
    t.start();
    form.Timer8Timer(); // the deferred load: views and both lists
    QCoreApplication::processEvents();
    const double loadMs = t.nsecsElapsed() / 1e6;

    QVector<double> saveMs;
    for (int i = 0; i < saves; ++i) {
        t.restart();
        if (!tab->savePendingLists())
            std::fprintf(stderr, "cannot save the lists\n");
        saveMs.append(t.nsecsElapsed() / 1e6);
        // The pass then removes the first line of each list.
        tab->addresses()->removeAt(0);
        tab->otherInfo()->removeAt(0);
    }

    t.restart();
    form.findChild<QAbstractButton*>("sSpeedButton12")->click();
    QCoreApplication::processEvents();
    const double dedupMs = t.nsecsElapsed() / 1e6;

    std::printf("%d addresses and %d other-info lines:\n", lines, lines);
    std::printf("  deferred load of both lists: %.1f ms (target <= 1000 ms)\n", loadMs);
    std::printf("  save of both list files per item: median %.2f ms, p90 %.2f ms over %d items (target <= 20 ms)\n",
                BenchData::median(saveMs), BenchData::percentile(saveMs, 0.9), saves);
    std::printf("  \"去重\" on both lists: %.1f ms, %d addresses left (target <= 1000 ms)\n", dedupMs,
                tab->addresses()->count());
    return 0;
}
