#include "SpreadsheetWriter.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <xlsxwriter.h>

#include <optional>

namespace SpreadsheetWriter {

namespace {
std::optional<QString> s_applicationForTests;
constexpr int ConvertTimeoutMs = 10 * 60 * 1000;
} // namespace

bool writeXlsx(const QString& path, const ExportSheet& sheet, const ExportRowFeed& rows, qint64 rowCount,
               const Progress& progress, QString* error)
{
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    const QByteArray tmpDir = QFile::encodeName(QDir::tempPath());
    options.tmpdir = const_cast<char*>(tmpDir.constData());
    const QByteArray fileName = QFile::encodeName(path);
    lxw_workbook* workbook = workbook_new_opt(fileName.constData(), &options);
    if (!workbook) {
        if (error)
            *error = QStringLiteral("无法创建工作簿 ") + path;
        return false;
    }
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format* text = workbook_add_format(workbook);
    format_set_num_format(text, "@");

    bool ok = true;
    // Every filled column takes the text format before anything is written into it.
    for (int c = 0; c < sheet.columns.size(); ++c) {
        const double width = qMax(8.43, sheet.columns.at(c).width / 7.0);
        if (worksheet_set_column(worksheet, lxw_col_t(c), lxw_col_t(c), width, text) != LXW_NO_ERROR)
            ok = false;
    }
    for (int c = 0; ok && c < sheet.columns.size(); ++c) {
        ok = worksheet_write_string(worksheet, 0, lxw_col_t(c), sheet.columns.at(c).title.toUtf8().constData(),
                                    text) == LXW_NO_ERROR;
    }
    lxw_row_t row = 1;
    qint64 k = 0;
    const bool read = !ok || rows([&](qint64, const QStringList& cells) {
        for (int c = 0; c < cells.size(); ++c) {
            if (cells.at(c).isEmpty())
                continue;
            if (worksheet_write_string(worksheet, row, lxw_col_t(c), cells.at(c).toUtf8().constData(), text)
                != LXW_NO_ERROR) {
                ok = false;
                return false;
            }
        }
        ++row;
        ++k;
        return !progress || progress(k, rowCount);
    });
    const lxw_error closed = workbook_close(workbook);
    if (!ok || !read || closed != LXW_NO_ERROR) {
        if (error)
            *error = closed != LXW_NO_ERROR ? QString::fromUtf8(lxw_strerror(closed)) : QStringLiteral("写入工作表失败");
        return false;
    }
    return true;
}

QString application()
{
    if (s_applicationForTests)
        return *s_applicationForTests;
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

bool convertToXls(const QString& xlsxPath, const QString& xlsPath, QString* error)
{
    const QString app = application();
    QTemporaryDir work;
    if (app.isEmpty() || !work.isValid()) {
        if (error)
            *error = QStringLiteral("没有可用的电子表格程序");
        return false;
    }
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), work.path());   // its profile goes to a folder of its own
    process.setProcessEnvironment(env);
    process.start(app, {QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                        QStringLiteral("xls"), QStringLiteral("--outdir"), work.path(), xlsxPath});
    // The window stays responsive while the conversion runs.
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(ConvertTimeoutMs, &loop, &QEventLoop::quit);
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
    const QString produced = work.filePath(QFileInfo(xlsxPath).completeBaseName() + QStringLiteral(".xls"));
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !QFile::exists(produced)) {
        if (error)
            *error = QStringLiteral("电子表格程序转换失败：") + QString::fromLocal8Bit(process.readAllStandardError());
        return false;
    }
    QFile::remove(xlsPath);
    if (!QFile::copy(produced, xlsPath)) {
        if (error)
            *error = QStringLiteral("无法写入 ") + xlsPath;
        return false;
    }
    return true;
}

} // namespace SpreadsheetWriter
