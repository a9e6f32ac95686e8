/*
 * Builds and measures the benchmark fixtures. It makes a program folder whose store is a fresh
 * copy of the build's template database. It bulk-inserts synthetic forward rows (t_geocoding) and
 * place rows (t_place), each fill through a named SQLite connection inside one transaction. It
 * also makes synthetic address lists and provides statistics helpers. Each fill function opens its
 * own connection under a fixed name and removes it once the handle has left its inner scope, so
 * two calls must not overlap. runJob spins the event loop until a Job ends, and peakRssKb reads
 * the Linux /proc status file.
 */
#include "BenchData.h"

#include "core/Job.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVector>

#include <algorithm>

namespace BenchData {

bool makeAppDir(const QString& appDir)
{
    // The result of mkpath is ignored; if the folder cannot be made, the copy below fails and the
    // function returns false.
    QDir().mkpath(appDir + "/db");
    const QString db = appDir + "/db/db.dat";
    // QFile::copy does not overwrite an existing file, so without this removal a second call on
    // the same folder would return false.
    QFile::remove(db);
    // The copy gets owner read and write whatever mode the template file had, so the program can
    // write to its store.
    return QFile::copy(QStringLiteral(REVIV_DB_TEMPLATE), db)
           && QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
}

bool fillPlace(const QString& dbPath, int count)
{
    bool ok = true;
    {
        // The block scope ends db and q before removeDatabase runs, which Qt needs to drop a named
        // connection that is no longer in use.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "benchplace");
        db.setDatabaseName(dbPath);
        if (!db.open())
            return false;
        // All rows go into one transaction; the single commit below makes the bulk insert fast.
        db.transaction();
        QSqlQuery q(db);
        q.prepare(
            "insert into t_place (id, search_type, search_radus, search_city, search_key, place_name, "
            "place_longitude_latitude, place_address, place_telephone, place_uid, place_distance, place_type, "
            "place_tag, place_overall_rating, place_comment_num, place_map) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        // The loop stops at the first failed insert; with count <= 0 nothing is inserted and only
        // an empty commit runs.
        for (int i = 1; i <= count && ok; ++i) {
            // Coordinates wrap per id, e.g. i = 12345 gives 116.234500 (2345 × 0.0001) and
            // 39.534500 (12345 % 7000 = 5345).
            const QString ll = QString::number(116.0 + (i % 10000) * 0.0001, 'f', 6) + ","
                               + QString::number(39.0 + (i % 7000) * 0.0001, 'f', 6);
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("城市区域"));
            q.addBindValue("3000");
            q.addBindValue(QStringLiteral("北京市"));
            q.addBindValue(QStringLiteral("酒店"));
            q.addBindValue(QStringLiteral("酒店(人民路%1店)").arg(i));
            q.addBindValue(ll);
            q.addBindValue(QStringLiteral("人民路%1号").arg(i));
            q.addBindValue("(010)62750000");
            // place_uid is the id in hexadecimal, e.g. 255 becomes "ff".
            q.addBindValue(QString::number(i, 16));
            q.addBindValue(QString::number(i % 3000));
            q.addBindValue(QStringLiteral("宾馆"));
            q.addBindValue(QStringLiteral("酒店;快捷酒店"));
            q.addBindValue("4.5");
            q.addBindValue(QString::number(i % 900));
            q.addBindValue("http://api.map.baidu.com/staticimage?center=" + ll + "&markers=" + ll
                           + "&width=500&height=500&zoom=11");
            ok = q.exec();
        }
        // The commit runs even after a failed insert, so rows before the failure stay; the result
        // is false if either step failed.
        ok = db.commit() && ok;
        db.close();
    }
    QSqlDatabase::removeDatabase("benchplace");
    return ok;
}

bool fillForward(const QString& dbPath, int count)
{
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "benchfill");
        db.setDatabaseName(dbPath);
        if (!db.open())
            return false;
        db.transaction();
        QSqlQuery q(db);
        q.prepare("insert into t_geocoding (id, baiduaddress, baiduelseinfo, baiduaddressdetail, baiduLongitude, "
                  "baiduLatitude, baidulnglat, baiduprecise, baiduconfidence, baidulevel, baidumap, baidupanorama) "
                  "values (?,?,?,?,?,?,?,?,?,?,?,?)");
        for (int i = 1; i <= count && ok; ++i) {
            // Same coordinate formula as fillPlace, so a given id has the same position in both
            // tables.
            const QString lng = QString::number(116.0 + (i % 10000) * 0.0001, 'f', 6);
            const QString lat = QString::number(39.0 + (i % 7000) * 0.0001, 'f', 6);
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("北京市海淀区中关村大街%1号").arg(i));
            q.addBindValue(QStringLiteral("客户%1").arg(i));
            q.addBindValue(QStringLiteral("北京市海淀区中关村大街%1号附近").arg(i));
            q.addBindValue(lng);
            q.addBindValue(lat);
            // The bound values follow the column list in the prepare call by position, so both
            // must change together.
            q.addBindValue(lng + "," + lat);
            q.addBindValue(QStringLiteral("高"));
            q.addBindValue(QStringLiteral("80"));
            q.addBindValue(QStringLiteral("门址"));
            q.addBindValue("http://api.map.baidu.com/staticimage?center=" + lng + "," + lat + "&markers=" + lng + ","
                           + lat + "&width=500&height=500&zoom=11");
            q.addBindValue("http://api.map.baidu.com/panorama?width=500&height=500&location=" + lng + "," + lat
                           + "&poiid=&panoid=&fov=180&ak=7c2e19a04fb35d86e1a9c07b42d8f315");
            ok = q.exec();
        }
        ok = db.commit() && ok;
        db.close();
    }
    QSqlDatabase::removeDatabase("benchfill");
    return ok;
}

QStringList addresses(int count)
{
    QStringList out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("广东省深圳市南山区科技园南区%1栋").arg(i);
    return out;
}

long peakRssKb()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    // Also reached when no VmHWM line exists.
    return -1;
}

double median(QVector<double> values)
{
    return percentile(std::move(values), 0.5);
}

// The vector is taken by value, so sorting leaves the caller's data untouched.
double percentile(QVector<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    // The index is rounded, e.g. 10 values with p = 0.9 give 0.9 × 9 + 0.5 = 8.6, so index 8; min
    // keeps p > 1 in range.
    const int at = std::min<int>(values.size() - 1, int(p * (values.size() - 1) + 0.5));
    return values.at(at);
}

double runJob(Job* job)
{
    if (!job)
        return 0;
    QElapsedTimer since;
    since.start();
    double longest = 0;
    // If the job has already ended, the loop below does not wait for a finished signal that will
    // not come again.
    bool ended = !job->isActive();
    QObject::connect(job, &Job::progressChanged, job, [&] {
        // The first gap is counted from the start of runJob; each report restarts the clock, and
        // no report leaves the result at 0.
        longest = std::max(longest, since.nsecsElapsed() / 1e6);
        since.restart();
    });
    QObject::connect(job, &Job::finished, job, [&] { ended = true; });
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return longest;
}

} // namespace BenchData
