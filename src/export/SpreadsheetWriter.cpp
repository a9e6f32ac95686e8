/*
 * Writes a grid's rows into an .xlsx with libxlsxwriter, and turns an .xlsx into an .xls by
 * running the spreadsheet application headless. XlsxWriter holds the open workbook between calls,
 * so open(), then writeRow() for each row, then close() must come in that order. writeXlsx()
 * drives it over a whole feed and reports progress. convertToXls() starts the converter and
 * returns; it then reports exactly once, from the event loop through `done`, whether the process
 * ended, failed to start or ran out of time.
 */
#include "SpreadsheetWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <xlsxwriter.h>

#include <memory>
#include <optional>

namespace SpreadsheetWriter {

namespace {
// When set, even to an empty path, it replaces the search in application(); when unset, the PATH
// is searched.
std::optional<QString> s_applicationForTests;
} // namespace

// The result is dropped, so callers that need it call close() themselves first.
XlsxWriter::~XlsxWriter()
{
    (void)close();
}

Outcome XlsxWriter::open(const QString& path, const ExportSheet& sheet)
{
    (void)close();
    lxw_workbook_options options = {};
    // In constant-memory mode rows go straight to temporary files, which libxlsxwriter allows only
    // in ascending row order; writeRow() keeps that order by counting m_row upwards.
    options.constant_memory = LXW_TRUE;
    // options.tmpdir points into m_tmpDir, so the bytes are kept in a member for as long as the
    // workbook lives.
    m_tmpDir = QFile::encodeName(QDir::tempPath());
    options.tmpdir = m_tmpDir.data();
    const QByteArray fileName = QFile::encodeName(path);
    m_workbook = workbook_new_opt(fileName.constData(), &options);
    if (!m_workbook)
        return Outcome(FailureKind::Spreadsheet, QStringLiteral("无法创建工作簿"));
    m_worksheet = workbook_add_worksheet(m_workbook, nullptr);
    m_text = workbook_add_format(m_workbook);
    format_set_num_format(m_text, "@");
    // Row 0 holds the titles, so data starts at row 1.
    m_row = 1;

    bool ok = true;
    // Every filled column takes the text format before anything is written into it.
    for (int c = 0; c < sheet.columns.size(); ++c) {
        // Pixel width becomes character width at about 7 pixels per character, never below the
        // default 8.43: 140 pixels give 20, and 35 pixels stay at 8.43.
        const double width = qMax(8.43, sheet.columns.at(c).width / 7.0);
        if (worksheet_set_column(m_worksheet, lxw_col_t(c), lxw_col_t(c), width, m_text) != LXW_NO_ERROR)
            ok = false;
    }
    for (int c = 0; ok && c < sheet.columns.size(); ++c) {
        ok =
            worksheet_write_string(m_worksheet, 0, lxw_col_t(c), sheet.columns.at(c).title.toUtf8().constData(), m_text)
            == LXW_NO_ERROR;
    }
    if (!ok)
        return Outcome(FailureKind::Spreadsheet, QStringLiteral("写入工作表失败"));
    return {};
}

Outcome XlsxWriter::writeRow(const QStringList& cells)
{
    if (!m_workbook)
        return Outcome(FailureKind::Spreadsheet, QStringLiteral("工作簿未打开"));
    for (int c = 0; c < cells.size(); ++c) {
        // Empty cells are left out; the column's text format still covers them.
        if (cells.at(c).isEmpty())
            continue;
        if (worksheet_write_string(m_worksheet, lxw_row_t(m_row), lxw_col_t(c), cells.at(c).toUtf8().constData(),
                                   m_text)
            != LXW_NO_ERROR)
            return Outcome(FailureKind::Spreadsheet, QStringLiteral("写入工作表失败"));
    }
    // The row counter moves only after a whole row was written, so a failed row does not push
    // later rows down.
    ++m_row;
    return {};
}

Outcome XlsxWriter::close()
{
    if (!m_workbook)
        return {};
    const lxw_error closed = workbook_close(m_workbook);
    // The pointers are cleared whatever workbook_close returned, so a second close() or the
    // destructor does nothing.
    m_workbook = nullptr;
    m_worksheet = nullptr;
    m_text = nullptr;
    if (closed != LXW_NO_ERROR)
        return Outcome(FailureKind::Spreadsheet, QString::fromUtf8(lxw_strerror(closed)));
    return {};
}

Outcome writeXlsx(const QString& path, const ExportSheet& sheet, const ExportRowFeed& rows, qint64 rowCount,
                  const Progress& progress)
{
    XlsxWriter writer;
    Outcome written = writer.open(path, sheet);
    qint64 k = 0;
    const Outcome read = written ? rows([&](qint64, const QStringList& cells) {
        written = writer.writeRow(cells);
        if (!written)
            return false;
        ++k;
        // A false from progress stops the feed. The rows already written stay in the workbook,
        // which is closed below.
        return !progress || progress(k, rowCount);
    })
                                 : Outcome();
    const Outcome closed = writer.close();
    // Failures are reported in this order: reading the feed, then closing the workbook, then a
    // failed row write.
    if (!read)
        return read;
    if (!closed)
        return closed;
    return written;
}

QString application()
{
    if (s_applicationForTests)
        return *s_applicationForTests;
    // soffice is tried before libreoffice, and the first one found on the PATH wins.
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString found = QStandardPaths::findExecutable(QLatin1String(name));
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

void setApplicationForTests(const QString& path)
{
    s_applicationForTests = path;
}

void convertToXls(const QString& xlsxPath, const QString& xlsPath, QObject* context, const Done& done, int timeoutMs)
{
    const QString app = application();
    // The folder is shared, so it lives as long as any copy of `finish` and is removed with the
    // last one.
    auto work = std::make_shared<QTemporaryDir>();
    if (app.isEmpty() || !work->isValid()) {
        const QString why = app.isEmpty() ? QStringLiteral("没有可用的电子表格程序")
                                          : QStringLiteral("无法创建临时文件夹：") + work->errorString();
        // Even an immediate failure reaches `done` from the event loop, never during this call.
        QTimer::singleShot(0, context, [done, why] { done(Outcome(FailureKind::Spreadsheet, why)); });
        return;
    }
    // The process belongs to the caller's object: gone with it, it is stopped.
    auto* process = new QProcess(context);
    // The timer is a child of the process and is deleted along with it.
    auto* timer = new QTimer(process);
    timer->setSingleShot(true);
    // The flag is shared between finish and the destroyed handler, so the result is delivered at
    // most once and never after the owner is gone.
    auto ended = std::make_shared<bool>(false);
    // Once, whichever comes first: the end, a failed start, the time-out.
    auto finish = [context, process, timer, work, ended, done, xlsxPath, xlsPath, app](const QString& timedOut) {
        if (*ended)
            return;
        *ended = true;
        timer->stop();
        // The application names its output after the input's base name, so "report.v2.xlsx"
        // becomes "report.v2.xls" in the work folder.
        const QString produced = work->filePath(QFileInfo(xlsxPath).completeBaseName() + QStringLiteral(".xls"));
        Outcome result;
        if (!timedOut.isEmpty()) {
            result = Outcome(FailureKind::Spreadsheet, timedOut);
        } else if (process->error() == QProcess::FailedToStart) {
            result = Outcome(FailureKind::Spreadsheet,
                             QStringLiteral("无法启动电子表格程序 %1：%2").arg(app, process->errorString()));
        } else if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0
                   || !QFile::exists(produced)) {
            result = Outcome(FailureKind::Spreadsheet, QStringLiteral("电子表格程序转换失败：")
                                                           + QString::fromLocal8Bit(process->readAllStandardError()));
        } else {
            // The old file is removed first, because QFile::copy does not overwrite an existing
            // file.
            QFile::remove(xlsPath);
            if (!QFile::copy(produced, xlsPath))
                result = Outcome(FailureKind::FileCreate, QStringLiteral("无法写入 ") + xlsPath);
        }
        if (process->state() == QProcess::NotRunning) {
            process->deleteLater();
        } else {
            // Timed out: stopped, and let go of once it has ended.
            QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
            process->kill();
        }
        // Never from inside convertToXls, even when the start fails at once.
        QTimer::singleShot(0, context, [done, result] { done(result); });
    };
    // finished covers normal exits and crashes. A failed start emits no finished signal, so
    // errorOccurred handles that case below.
    QObject::connect(process, &QProcess::finished, process, [finish] { finish(QString()); });
    QObject::connect(process, &QProcess::errorOccurred, process, [finish](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(QString());
    });
    // The owner goes first: the application is stopped at once, its result
    // dropped, and the process let go of, to be deleted once it has ended, so
    // nothing waits for it.
    QObject::connect(context, &QObject::destroyed, process, [process, ended] {
        *ended = true;
        if (process->state() == QProcess::NotRunning)
            return; // deleted with its owner
        process->setParent(nullptr);
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        process->kill();
    });
    QObject::connect(timer, &QTimer::timeout, process, [finish, timeoutMs] {
        // The message gives seconds, so the default 600000 ms shows as 600.
        finish(QStringLiteral("电子表格程序 %1 秒内没有完成转换").arg(timeoutMs / 1000.0));
    });

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), work->path()); // its profile goes to a folder of its own
    process->setProcessEnvironment(env);
    // The timer starts before the process, so a start that hangs also times out.
    timer->start(timeoutMs);
    process->start(app, {QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                         QStringLiteral("xls"), QStringLiteral("--outdir"), work->path(), xlsxPath});
}

} // namespace SpreadsheetWriter
