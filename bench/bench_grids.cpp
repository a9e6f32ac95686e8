// The forward grid over 1,000,000 rows: open and paint, jump to the last row,
// Ctrl+A, scroll from end to end (peak memory), sort by a text column, delete
// 10,000 selected rows, clear the table.
//
// Usage: bench_grids [rows]   (QT_QPA_PLATFORM=offscreen)

#include "BenchData.h"
#include "forward/ForwardTab.h"
#include "mainwindow/TForm1.h"
#include "widgets/MessageBox.h"
#include "widgets/ProgressPanel.h"
#include "widgets/ResultGrid.h"
#include "widgets/ResultGridPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {
// Milliseconds since the timer's last start or restart.
double ms(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? atoi(argv[1]) : 1000000;
    QTemporaryDir dir;
    BenchData::makeAppDir(dir.path());
    QElapsedTimer fill;
    fill.start();
    if (!BenchData::fillForward(dir.path() + "/db/db.dat", rows))
        return 1;
    std::printf("filled %d forward rows in %.1f s; peak RSS so far %ld MB\n", rows, fill.elapsed() / 1000.0,
                BenchData::peakRssKb() / 1024);

    TForm1 form(dir.path());
    form.resize(1400, 900);
    form.show();
    QCoreApplication::processEvents();
    // Stopping the deferred-load timer means the load runs only inside the timed call below.
    form.findChild<QTimer*>("Timer8")->stop();
    ResultGridPanel* panel = form.forwardTab()->gridPanel();
    ResultGrid* grid = panel->grid();

    QElapsedTimer t;
    t.start();
    form.Timer8Timer();
    grid->viewport()->repaint();
    std::printf("open the view and paint:        %8.1f ms (target <= 100)\n", ms(t));

    t.restart();
    // Row rows - 1 is the last one only when the view shows every filled row.
    grid->setCurrentIndex(grid->model()->index(rows - 1, 0));
    grid->scrollToBottom();
    grid->viewport()->repaint();
    std::printf("jump to the last row:           %8.1f ms (target <= 100)\n", ms(t));

    t.restart();
    grid->selectAll();
    grid->viewport()->repaint();
    std::printf("Ctrl+A:                         %8.1f ms (target <= 100)\n", ms(t));
    grid->clearSelection();

    t.restart();
    QScrollBar* bar = grid->verticalScrollBar();
    const int steps = 500;
    for (int i = 0; i <= steps; ++i) {
        // Widening to qint64 keeps maximum × i from overflowing int, e.g. a maximum of 30,000,000
        // × 500; 0 to 500 inclusive gives 501 positions, both ends included.
        bar->setValue(int(qint64(bar->maximum()) * i / steps));
        grid->viewport()->repaint();
    }
    std::printf("scroll end to end (%d stops):  %8.1f ms; peak RSS %ld MB (target <= 200)\n", steps, ms(t),
                BenchData::peakRssKb() / 1024);

    t.restart();
    // Clicking a column title sorts by that column; the time includes scrolling back to the top
    // and one repaint.
    panel->titleClick(grid->columnOfField("baiduaddress"));
    grid->scrollToTop();
    grid->viewport()->repaint();
    std::printf("sort by baiduaddress:           %8.1f ms (target <= 3000)\n", ms(t));
    panel->openView();

    // Selects rows 0 to 9999 as whole rows, the 10,000 that the delete removes.
    grid->selectionModel()->select(QItemSelection(grid->model()->index(0, 0), grid->model()->index(9999, 0)),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    t.restart();
    panel->deleteClick();
    // The delete runs as a job; runJob waits for it and gives the longest gap between its progress
    // reports.
    const double longest = BenchData::runJob(panel->progress()->job());
    grid->viewport()->repaint();
    std::printf("delete 10,000 selected rows:    %8.1f ms (target <= 3000), %d rows left; longest step %.1f ms "
                "(target <= 50)\n",
                ms(t), grid->model()->rowCount(), longest);

    // "清空" asks first; the bench answers "是".
    MessageBox::setRecording(true);
    // The queued answer is consumed by the confirmation that clearClick raises, so no dialog waits
    // for input.
    MessageBox::queueAnswer(true);
    t.restart();
    panel->clearClick();
    grid->viewport()->repaint();
    std::printf("clear (\"清空\"):                  %8.1f ms (target <= 2000), %d rows left\n", ms(t),
                grid->model()->rowCount());
    // VmHWM never falls, so this is the largest resident size of the whole run, including the
    // fill.
    std::printf("peak RSS over the run: %ld MB\n", BenchData::peakRssKb() / 1024);
    return 0;
}
