// The import of a 1,000,000-row × 2-column sheet (longitude, latitude) into the
// coordinate list, through the real window: choosing the file (open, count,
// preview) and "开始导入" (read and append), on a workbook written by
// LibreOffice (shared strings, its own XML) and on one written by libxlsxwriter
// in constant-memory mode. Each import runs in a fresh child process, whose
// peak memory (VmHWM) is the figure; beside it the time of xlsx2csv (the Debian
// package) on the same file, when it is installed.
//
// Usage: bench_import [rows]   (QT_QPA_PLATFORM=offscreen)
//        bench_import --import file.xlsx rows   (the child)

#include "BenchData.h"
#include "core/TextListModel.h"
#include "import/SheetReader.h"
#include "import/TForm5.h"
#include "mainwindow/TForm1.h"
#include "reverse/ReverseTab.h"
#include "widgets/FileDialog.h"
#include "widgets/InputListPanel.h"
#include "widgets/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cstdio>

namespace {

// VmRSS is the current resident size, unlike VmHWM's peak; the child reports both, so memory still
// held after the import shows.
long currentRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

double lng(int i)
{
    // Many decimals per value; the longitude repeats every 100,000 rows.
    return 116.0 + (i % 100000) * 0.0000123456789;
}
double lat(int i)
{
    // 77,777 and 100,000 share no factor, so a pair repeats only after 7,777,700,000 rows, and
    // every row of a million-row sheet is distinct.
    return 39.0 + (i % 77777) * 0.0000098765432;
}

bool writeConstantMemory(const QString& path, int rows)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // Constant-memory mode needs rows in ascending order, which the loop keeps.
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "坐标");
    worksheet_write_string(sheet, 0, 0, "经度", nullptr);
    worksheet_write_string(sheet, 0, 1, "纬度", nullptr);
    for (int i = 0; i < rows; ++i) {
        worksheet_write_number(sheet, lxw_row_t(i + 1), 0, lng(i), nullptr);
        worksheet_write_number(sheet, lxw_row_t(i + 1), 1, lat(i), nullptr);
    }
    // Only closing is checked; the file is written at close.
    return workbook_close(workbook) == LXW_NO_ERROR;
}

bool writeCsv(const QString& path, int rows)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = "经度,纬度\n";
    for (int i = 0; i < rows; ++i) {
        // 17 significant digits are enough to give back the same double when read.
        text += QByteArray::number(lng(i), 'g', 17) + ',' + QByteArray::number(lat(i), 'g', 17) + '\n';
        // The text is written in blocks of about 1 MiB, so memory stays flat for any row count.
        if (text.size() > (1 << 20)) {
            f.write(text);
            text.clear();
        }
    }
    // True only if the last block was written in full.
    return f.write(text) == text.size();
}

// The child: one import through the window, its figures on stdout.
int importOnce(int argc, char** argv)
{
    QApplication app(argc, argv);
    // QApplication must exist before the window; argv[2] is the workbook path.
    const QString file = QString::fromLocal8Bit(argv[2]);
    // Too few arguments end the child with code 2, which the parent counts as a failure.
    if (argc < 4)
        return 2;
    const int rows = atoi(argv[3]);
    // "keep": the import keeps the sheet ("保留原表各列").
    const bool keep = argc > 4 && QByteArray(argv[4]) == "keep";
    // Each child has a fresh folder, so the list file it waits for is its own.
    QTemporaryDir dir;
    BenchData::makeAppDir(dir.path());
    // Messages are recorded instead of shown, and the file dialog takes queued answers, so no
    // dialog blocks the run.
    MessageBox::setRecording(true);
    FileDialog::setTesting(true);
    TForm1 form(dir.path());
    form.show();
    while (!form.startupDone())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Peak after start-up, the baseline that the import's peak is compared against.
    const long baseKb = BenchData::peakRssKb();

    auto* window = form.findChild<TForm5*>(QStringLiteral("TForm5"));
    window->open();
    window->findChild<QCheckBox*>(QStringLiteral("keepSheetCheck"))->setChecked(keep);
    QElapsedTimer t;
    t.start();
    // The queued path answers the dialog that sSpeedButton2 opens, so chooseMs covers opening,
    // counting and previewing.
    FileDialog::queueAnswer(file);
    window->findChild<QAbstractButton*>(QStringLiteral("sSpeedButton2"))->click();
    const double chooseMs = t.nsecsElapsed() / 1e6;
    t.restart();
    window->findChild<QAbstractButton*>(QStringLiteral("sSpeedButton1"))->click();
    // The rows join the list from the event loop; the panel shows until they have.
    QWidget* panel = window->findChild<QWidget*>(QStringLiteral("sPanel5"));
    // The click only starts the import; sPanel5 stays visible until the rows have joined the list.
    while (!panel->isHidden())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const double importMs = t.nsecsElapsed() / 1e6;
    TextListModel* list = form.reverseTab()->inputs()->list(0);
    // On a wrong count the recorded messages go to stderr to show why, and the child exits 1.
    if (list->count() != rows) {
        for (const auto& shown : MessageBox::takeRecorded())
            std::fprintf(stderr, "%s\n", qPrintable(shown.text));
        std::fprintf(stderr, "%d rows imported, not %d\n", int(list->count()), rows);
        return 1;
    }
    // The list file is written 300 ms after the change, in one write.
    t.restart();
    // Waits for a non-empty list file, polling in slices of at most 20 ms.
    while (!QFile::exists(dir.path() + "/db/ll.txt") || QFile(dir.path() + "/db/ll.txt").size() == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Minus the 300 ms wait; a negative value means the file was already written before this wait
    // began.
    const double fileMs = t.nsecsElapsed() / 1e6 - 300;
    const QStringList messages = [] {
        QStringList out;
        for (const auto& shown : MessageBox::takeRecorded())
            out.append(shown.text);
        return out;
    }();
    // The fields are count, choose ms, import ms, file ms, base kB, peak kB, current kB and the
    // messages joined by '|'; the parent reads them by index.
    std::printf("%d %.0f %.0f %.0f %ld %ld %ld %s\n", int(list->count()), chooseMs, importMs, fileMs, baseKb,
                BenchData::peakRssKb(), currentRssKb(), qPrintable(messages.join('|')));
    // The second line holds the first and last list entries, for a look at how values were read.
    std::printf("sample %s %s\n", qPrintable(list->at(0)), qPrintable(list->at(rows - 1)));
    return list->count() == rows ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--import")
        return importOnce(argc, argv);
    // Times the reader without the window; openMs is subtracted, so "read" is the row pass alone.
    if (argc > 2 && QByteArray(argv[1]) == "--read") { // the reader alone, without the window
        QElapsedTimer t;
        t.start();
        std::unique_ptr<SheetReader> reader = SheetReader::forFile(QString::fromLocal8Bit(argv[2]));
        qint64 rows = 0;
        if (!reader || !reader->open(QString::fromLocal8Bit(argv[2])))
            return 1;
        const double openMs = t.nsecsElapsed() / 1e6;
        // The callback always returns true, so every row is read and only counted.
        reader->readRows(0, [&](const QStringList&) { return ++rows > 0; });
        std::printf("%lld rows: open %.0f ms, read %.0f ms, peak %ld kB\n", rows, openMs,
                    t.nsecsElapsed() / 1e6 - openMs, BenchData::peakRssKb());
        return 0;
    }
    // Writes a workbook and exits, with no measurement.
    if (argc > 3 && QByteArray(argv[1]) == "--write") // a workbook to look at by hand
        return writeConstantMemory(QString::fromLocal8Bit(argv[2]), atoi(argv[3])) ? 0 : 1;

    // The parent needs no widgets; each child makes its own QApplication.
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? atoi(argv[1]) : 1000000;
    QTemporaryDir dir;
    QElapsedTimer t;

    QStringList files;
    t.start();
    if (!writeConstantMemory(dir.filePath("libxlsxwriter.xlsx"), rows)) {
        std::fprintf(stderr, "cannot write the workbook\n");
        return 1;
    }
    std::printf("libxlsxwriter constant_memory wrote %d rows in %.1f s\n", rows, t.nsecsElapsed() / 1e9);
    files.append(dir.filePath("libxlsxwriter.xlsx"));

    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty()) {
        std::printf("LibreOffice is not installed: its workbook is left out\n");
    } else if (writeCsv(dir.filePath("libreoffice.csv"), rows)) {
        t.restart();
        QDir(dir.path()).mkpath("home");
        QProcess lo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // HOME points into the temporary folder, so soffice's user profile is made there and
        // removed with it.
        env.insert("HOME", dir.filePath("home"));
        lo.setProcessEnvironment(env);
        lo.start(soffice, {"--headless", "--infilter=CSV:44,34,76", "--convert-to", "xlsx", "--outdir", dir.path(),
                           dir.filePath("libreoffice.csv")});
        // Ten-minute timeout; success also needs exit code 0 and the output file to exist.
        if (lo.waitForFinished(600000) && lo.exitCode() == 0 && QFile::exists(dir.filePath("libreoffice.xlsx"))) {
            std::printf("LibreOffice wrote %d rows in %.1f s\n", rows, t.nsecsElapsed() / 1e9);
            // Prepended, so this workbook comes first in the table.
            files.prepend(dir.filePath("libreoffice.xlsx"));
        } else {
            std::printf("LibreOffice could not write the workbook\n");
        }
    }

    const QString xlsx2csv = QStandardPaths::findExecutable("xlsx2csv");
    std::printf("\n%-20s %8s %10s %10s %8s %8s %8s %8s %11s\n", "workbook", "size MB", "choose ms", "import ms",
                "total s", "base MB", "peak MB", "after MB", "xlsx2csv s");
    int failures = 0;
    for (const QString& file : files)
        for (const bool keep : {false, true}) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {"--import", file, QString::number(rows), keep ? "keep" : "plain"});
            // A timeout or a non-zero exit counts as a failure, and the table row is skipped.
            if (!child.waitForFinished(600000) || child.exitCode() != 0) {
                std::printf("%s: the import failed: %s %s\n", qPrintable(file),
                            child.readAllStandardOutput().constData(), child.readAllStandardError().constData());
                ++failures;
                continue;
            }
            const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
            // Field 0 is the row count, 1 and 2 the choose and import ms, 3 the file ms, 4 to 6
            // the memory in kB.
            const QList<QByteArray> f = lines.value(0).split(' ');
            QString other = QStringLiteral("-");
            if (!xlsx2csv.isEmpty()) {
                QProcess p;
                p.setStandardOutputFile(QProcess::nullDevice());
                t.restart();
                // Output goes to the null device; only the time is used.
                p.start(xlsx2csv, {file});
                if (p.waitForFinished(600000) && p.exitCode() == 0)
                    other = QString::number(t.nsecsElapsed() / 1e9, 'f', 1);
            }
            // Total seconds is choose plus import ms over 1000; kB figures are divided by 1024 to
            // give MB.
            std::printf("%-20s %8.1f %10s %10s %8.2f %8.1f %8.1f %8.1f %11s\n",
                        qPrintable(QFileInfo(file).fileName() + (keep ? " kept" : "")), QFileInfo(file).size() / 1e6,
                        f.value(1).constData(), f.value(2).constData(),
                        (f.value(1).toDouble() + f.value(2).toDouble()) / 1000, f.value(4).toDouble() / 1024,
                        f.value(5).toDouble() / 1024, f.value(6).toDouble() / 1024, qPrintable(other));
            // The list file is written while the blocks of rows arrive: by the end it may be there already.
            if (f.value(3).toDouble() < 0)
                std::printf("    list file already written during the import; %s\n", lines.value(1).constData());
            else
                std::printf("    list file written %s ms after its 300 ms wait; %s\n", f.value(3).constData(),
                            lines.value(1).constData());
        }
    if (xlsx2csv.isEmpty())
        std::printf("xlsx2csv is not installed (apt-get install xlsx2csv): its figure is left out\n");
    // The exit code is the number of failed imports, 0 when all passed.
    return failures;
}
