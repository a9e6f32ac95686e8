// Exports of 1,000,000 forward rows × 12 columns, each run in a child process
// of its own so its peak memory is its own:
//   csv   — "全部行" to CSV through GridFileExport, against sqlite3 -csv writing the same query;
//   xlsx  — the spreadsheet export through libxlsxwriter, against a bare libxlsxwriter
//           loop writing the same strings (made on the fly, no store, no grid).
//
// Usage: bench_export [rows]   (QT_QPA_PLATFORM=offscreen)

#include "BenchData.h"
#include "export/GridExportSource.h"
#include "export/GridFileExport.h"
#include "export/SpreadsheetWriter.h"
#include "forward/ForwardTab.h"
#include "mainwindow/TForm1.h"
#include "widgets/ResultGrid.h"
#include "widgets/ResultGridPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <xlsxwriter.h>

#include <cstdio>

namespace {
// The same strings the filled rows hold, made without the store.
void writeBare(const QString& path, int rows)
{
    // In constant-memory mode each row is flushed as it is written, so rows must go in ascending
    // order, like the loop below.
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* text = workbook_add_format(wb);
    // "@" is the text number format, so every cell is shown as text, as in the program's export.
    format_set_num_format(text, "@");
    const char* titles[] = {"序号",   "名称",   "地址",   "参考地址", "经度", "纬度",
                            "经纬度", "精确度", "可信度", "级别",     "地图", "全景地图"};
    for (int c = 0; c < 12; ++c) {
        // Each of the 12 columns gets width 20 and the text format, and the title goes in row 0.
        worksheet_set_column(ws, c, c, 20, text);
        worksheet_write_string(ws, 0, c, titles[c], text);
    }
    for (int r = 1; r <= rows; ++r) {
        // For example, with rows = 1,000,000 sheet row 1 holds id 1,000,000, which matches the
        // "order by id desc" of the sqlite3 query in main.
        const int i = rows - r + 1; // newest first, as the view
        const QString lng = QString::number(116.0 + (i % 10000) * 0.0001, 'f', 6);
        const QString lat = QString::number(39.0 + (i % 7000) * 0.0001, 'f', 6);
        // Same values as fillForward, but in the column order of the sqlite3 select, with the name
        // second.
        const QString cells[12] = {QString::number(i),
                                   QStringLiteral("客户%1").arg(i),
                                   QStringLiteral("北京市海淀区中关村大街%1号").arg(i),
                                   QStringLiteral("北京市海淀区中关村大街%1号附近").arg(i),
                                   lng,
                                   lat,
                                   lng + "," + lat,
                                   QStringLiteral("高"),
                                   QStringLiteral("80"),
                                   QStringLiteral("门址"),
                                   "http://api.map.baidu.com/staticimage?center=" + lng + "," + lat + "&markers=" + lng
                                       + "," + lat + "&width=500&height=500&zoom=11",
                                   "http://api.map.baidu.com/panorama?width=500&height=500&location=" + lng + "," + lat
                                       + "&poiid=&panoid=&fov=180&ak=7c2e19a04fb35d86e1a9c07b42d8f315"};
        for (int c = 0; c < 12; ++c)
            worksheet_write_string(ws, r, c, cells[c].toUtf8().constData(), text);
    }
    // Closing writes the file; its result is not checked.
    workbook_close(wb);
}

// The child process: "bare" times writeBare alone, while "csv" and any other mode open the main
// window on the filled folder and time only the export.
int runChild(const QString& mode, const QString& dir, int rows)
{
    QElapsedTimer t;
    if (mode == "bare") {
        t.start();
        writeBare(dir + "/bare.xlsx", rows);
    } else {
        TForm1 form(dir);
        form.show();
        while (!form.startupDone())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ResultGrid* grid = form.forwardTab()->gridPanel()->grid();
        // The timer starts after start-up, so making the window and opening the store are not in
        // the figure.
        t.start();
        const GridExport e = GridExportSource::fromGrid(grid, form.store(), ExportScope::AllRows);
        const Outcome written =
            mode == "csv" ? GridFileExport::writeFile(dir + "/all.csv", ExportFormat::Csv, e.sheet, e.rows, false)
                          : SpreadsheetWriter::writeXlsx(dir + "/all.xlsx", e.sheet, e.rows, e.rowCount, {});
        if (!written) {
            std::fprintf(stderr, "%s\n", qPrintable(written.failure().text()));
            return 1;
        }
    }
    // This last stdout line, "mode seconds MB", is what child() parses; VmHWM is process-wide, so
    // window start-up counts toward the peak.
    std::printf("%s %.3f %ld\n", qPrintable(mode), t.nsecsElapsed() / 1e9, BenchData::peakRssKb() / 1024);
    return 0;
}

struct Run
{
    double seconds = 0;
    long peakMb = 0;
};

// Reruns this executable with --run, so each export has a process and a VmHWM of its own.
Run child(const QString& mode, const QString& dir, int rows)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {"--run", mode, dir, QString::number(rows)});
    // -1 means no timeout.
    p.waitForFinished(-1);
    // Parts are mode, seconds and MB; a child that printed nothing yields empty parts, which
    // value() and the conversions turn into 0.
    const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split('\n').last().split(' ');
    return {parts.value(1).toDouble(), parts.value(2).toLong()};
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The child check comes before any fixture is built, so children reuse the parent's folder and
    // store.
    if (args.size() >= 5 && args.at(1) == "--run")
        return runChild(args.at(2), args.at(3), args.at(4).toInt());

    const int rows = args.size() > 1 ? args.at(1).toInt() : 1000000;
    QTemporaryDir dir;
    // The result is ignored; a missing store makes fillForward fail and main return 1.
    BenchData::makeAppDir(dir.path());
    if (!BenchData::fillForward(dir.path() + "/db/db.dat", rows))
        return 1;

    QElapsedTimer t;
    t.start();
    QProcess sqlite;
    sqlite.setStandardOutputFile(dir.path() + "/sqlite.csv");
    // The query uses the same column order as writeBare, and rowid breaks ties in the id ordering;
    // the time includes starting sqlite3.
    sqlite.start("sqlite3",
                 {"-csv", dir.path() + "/db/db.dat",
                  "select id, baiduelseinfo, baiduaddress, baiduaddressdetail, baiduLongitude, baiduLatitude, "
                  "baidulnglat, baiduprecise, baiduconfidence, baidulevel, baidumap, baidupanorama "
                  "from t_geocoding order by id desc, rowid desc"});
    sqlite.waitForFinished(-1);
    const double sqliteSeconds = t.nsecsElapsed() / 1e9;

    const Run csv = child("csv", dir.path(), rows);
    const Run xlsx = child("xlsx", dir.path(), rows);
    const Run bare = child("bare", dir.path(), rows);
    std::printf("%d rows x 12 columns of t_geocoding:\n", rows);
    // The ratio divides by the sqlite3 time, so a sqlite3 that fails to start gives a meaningless
    // figure.
    std::printf(
        "  CSV  (全部行):      %6.2f s, peak %ld MB; sqlite3 -csv %6.2f s; ratio %.2f (target <= 3, <= 150 MB)\n",
        csv.seconds, csv.peakMb, sqliteSeconds, csv.seconds / sqliteSeconds);
    std::printf("  XLSX (全部兼容行):  %6.2f s, peak %ld MB; bare libxlsxwriter %6.2f s (peak %ld MB); ratio %.2f "
                "(target <= 1.3, <= 150 MB)\n",
                xlsx.seconds, xlsx.peakMb, bare.seconds, bare.peakMb, xlsx.seconds / bare.seconds);
    return 0;
}
