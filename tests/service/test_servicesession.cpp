// The service session follows db/service.ini while it runs, and each session
// is its own: settings, pace and signing of one never reach another.

#include "OwnSession.h"
#include "service/ServiceSession.h"

#include <QTest>

class TestServiceSession : public QObject
{
    Q_OBJECT

private slots:
    void followsTheFile_data();
    void followsTheFile();
    void sessionsAreIndependent();
};

namespace {
// Puts the "[set]" section header with CR LF in front, so rows give only key=value lines; each
// call replaces the whole file.
void writeService(const TempAppDir& dir, const QByteArray& lines)
{
    dir.writeBytes(QStringLiteral("service.ini"), "[set]\r\n" + lines);
}
} // namespace

// Expected values after the edit: the base URL is scheme (http unless scheme= says otherwise) plus
// host, the rate is 0 when qps is absent, and the key is empty when sk is absent.
void TestServiceSession::followsTheFile_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("baseUrl");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("securityKey");
    // An empty "before" writes no file, so the session starts from its defaults.
    QTest::newRow("no file, then a host")
        << QByteArray() << QByteArray("host=127.0.0.1:9\r\n") << "http://127.0.0.1:9" << 0.0 << "";
    QTest::newRow("a pace set while open")
        << QByteArray("host=h\r\n") << QByteArray("host=h\r\nqps=12\r\n") << "http://h" << 12.0 << "";
    QTest::newRow("a pace taken away") << QByteArray("host=h\r\nqps=12\r\n") << QByteArray("host=h\r\n") << "http://h"
                                       << 0.0 << "";
    QTest::newRow("a security key and scheme")
        << QByteArray("host=h\r\n") << QByteArray("host=h\r\nscheme=https\r\nsk=abc\r\nqps=0.5\r\n") << "https://h"
        << 0.5 << "abc";
}

void TestServiceSession::followsTheFile()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QString, baseUrl);
    QFETCH(double, rate);
    QFETCH(QString, securityKey);
    OwnSession own;
    if (!before.isEmpty())
        writeService(own.dir, before);
    ServiceSession& session = own.session;
    const ServiceConfig first = session.settings(); // read once, before the edit
    // The first read must differ from the expected values, or the comparisons below would pass
    // without the session following the edit; in "a pace taken away" the first read has qps 12
    // against the expected 0.
    QVERIFY(first.baseUrl() != baseUrl || first.qps != rate || first.securityKey != securityKey);

    // The same session is asked again after the write, so settings, endpoint and pace must each
    // reflect the file as it now stands.
    writeService(own.dir, after);
    QCOMPARE(session.settings().baseUrl(), baseUrl);
    QCOMPARE(session.endpoint().baseUrl, baseUrl);
    QCOMPARE(session.endpoint().securityKey, securityKey);
    QCOMPARE(session.pace().rate(), rate);

    // The file removed: the defaults again.
    QVERIFY(QFile::remove(own.dir.file(QStringLiteral("service.ini"))));
    // With the file gone, the base URL returns to ServiceConfig::defaults() and the pace to 0.
    QCOMPARE(session.settings().baseUrl(), ServiceConfig::defaults().baseUrl());
    QCOMPARE(session.pace().rate(), 0.0);
}

void TestServiceSession::sessionsAreIndependent()
{
    OwnSession a;
    OwnSession b;
    // Only a gets a pace and a key, so any value that leaks from a into b shows up in b's checks.
    writeService(a.dir, "host=a\r\nqps=3\r\nsk=x\r\n");
    writeService(b.dir, "host=b\r\n");
    QCOMPARE(a.session.pace().rate(), 3.0);
    QCOMPARE(b.session.pace().rate(), 0.0);
    QCOMPARE(a.session.endpoint().securityKey, QStringLiteral("x"));
    QCOMPARE(b.session.endpoint().securityKey, QString());
    QCOMPARE(b.session.settings().host, QStringLiteral("b"));
}

QTEST_GUILESS_MAIN(TestServiceSession)
#include "test_servicesession.moc"
