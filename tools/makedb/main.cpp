// makedb SCHEMA.sql OUT.dat
// Creates a fresh SQLite file OUT.dat (replacing any old one) and runs every
// statement of SCHEMA.sql in one transaction. Statements end with ";" at the end
// of a line; lines starting with "--" are comments.
#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: makedb SCHEMA.sql OUT.dat\n");
        return 2;
    }
    QFile schema(args.at(1));
    if (!schema.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "makedb: cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    const QString text = QString::fromUtf8(schema.readAll());
    const QString outPath = args.at(2);
    QFile::remove(outPath + ".tmp");

    int rc = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "makedb");
        db.setDatabaseName(outPath + ".tmp");
        if (!db.open()) {
            std::fprintf(stderr, "makedb: %s\n", qPrintable(db.lastError().text()));
            return 1;
        }
        db.transaction();
        QString statement;
        for (const QString& line : text.split('\n')) {
            if (line.trimmed().startsWith("--"))
                continue;
            statement += line + '\n';
            if (line.trimmed().endsWith(';')) {
                QSqlQuery q(db);
                if (!q.exec(statement)) {
                    std::fprintf(stderr, "makedb: %s\n  in: %s\n", qPrintable(q.lastError().text()),
                                 qPrintable(statement.trimmed()));
                    rc = 1;
                    break;
                }
                statement.clear();
            }
        }
        if (rc == 0 && !db.commit())
            rc = 1;
        db.close();
    }
    QSqlDatabase::removeDatabase("makedb");
    if (rc != 0) {
        QFile::remove(outPath + ".tmp");
        return rc;
    }
    QFile::remove(outPath);
    return QFile::rename(outPath + ".tmp", outPath) ? 0 : 1;
}
