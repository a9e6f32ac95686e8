// Signed requests: the signature of known requests against the vendor's
// documented recipe computed independently by Python (hashlib.md5 over
// urllib.parse.quote_plus), where to put it, and which requests carry it.

#include "service/RequestSigning.h"

#include <QProcess>
#include <QTest>

namespace {
// md5(quote_plus(pathAndQuery + sk)) by Python's own libraries.
QString pythonSignature(const QString& pathAndQuery, const QString& securityKey)
{
    // Computes the expected digest in a separate python3 process, so it shares no code with
    // RequestSigning; the path and key travel as argv, not spliced into the script, so a space,
    // quote or plus in a key reaches Python unchanged.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import hashlib, sys, urllib.parse\n"
                                 "print(hashlib.md5(urllib.parse.quote_plus(sys.argv[1] + sys.argv[2]).encode())"
                                 ".hexdigest())"),
                  pathAndQuery, securityKey});
    // On a timeout or a nonzero exit, the result is a message rather than a 32-digit hex digest,
    // so the comparison that uses it fails and shows Python's error output instead of a bare
    // mismatch.
    if (!python.waitForFinished(10000) || python.exitCode() != 0)
        return QStringLiteral("python3 failed: ") + QString::fromUtf8(python.readAllStandardError());
    // trimmed() drops the newline that print adds after the digest.
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}
} // namespace

// signature() is checked on a bare path and query, and sign() on a whole address, both against the
// same Python recipe.
class TestRequestSigning : public QObject
{
    Q_OBJECT

private slots:
    void signatureMatchesRecipe_data();
    void signatureMatchesRecipe();
    void signedAddress_data();
    void signedAddress();
};

void TestRequestSigning::signatureMatchesRecipe_data()
{
    QTest::addColumn<QString>("pathAndQuery");
    QTest::addColumn<QString>("securityKey");
    // The keys hold a space, '/', '+' and '=', which quote_plus rewrites, and the paths hold '%',
    // ',' and ';', so each row checks that signature() encodes the same characters the same way.
    QTest::newRow("encoded Chinese address")
        << "/geocoding/v3/?address=%E5%8C%97%E4%BA%AC%E5%B8%82%E6%B5%B7%E6%B7%80%E5%8C%BA&output=json&ak=yourak"
        << "yoursk";
    QTest::newRow("point lookup") << "/reverse_geocoding/v3/?location=39.983424,116.322987&output=json&pois=0&ak=k1"
                                  << "s k~._-";
    QTest::newRow("conversion of two points") << "/geoconv/v1/?coords=114.21,29.57;116.39,39.91&from=1&to=5&ak=k"
                                              << "Zz0/+=";
}

void TestRequestSigning::signatureMatchesRecipe()
{
    QFETCH(QString, pathAndQuery);
    QFETCH(QString, securityKey);
    QCOMPARE(RequestSigning::signature(pathAndQuery, securityKey), pythonSignature(pathAndQuery, securityKey));
}

void TestRequestSigning::signedAddress_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("securityKey");
    QTest::addColumn<QString>("signedOver"); // empty: the address stays as it is
    // Only the path and query are signed: the scheme, host and port are left out of signedOver.
    QTest::newRow("with a key") << "http://h:1/geocoding/v3/?address=%E5%8C%97&output=json&ak=k"
                                << "sk"
                                << "/geocoding/v3/?address=%E5%8C%97&output=json&ak=k";
    // The network layer sends what QUrl makes of the address: the signature covers that.
    QTest::newRow("characters the network layer encodes")
        << "https://h/routematrix/v2/driving?origins=1,2&destinations=3,4|5,6&ak=k"
        << "sk"
        << "/routematrix/v2/driving?origins=1,2&destinations=3,4%7C5,6&ak=k";
    // An empty security key leaves the address untouched.
    QTest::newRow("no security key") << "http://h/geocoder/v2/?address=a&output=json&ak=k"
                                     << ""
                                     << "";
    QTest::newRow("no access key in the request") << "http://h/staticimage?center=1,2&width=500"
                                                  << "sk"
                                                  << "";
    // "break" contains the letters ak but has no ak parameter, so the address must still be left
    // untouched.
    QTest::newRow("ak only as part of a name") << "http://h/panorama?break=1"
                                               << "sk"
                                               << "";
}

void TestRequestSigning::signedAddress()
{
    QFETCH(QString, url);
    QFETCH(QString, securityKey);
    QFETCH(QString, signedOver);
    const QString sent = RequestSigning::sign(url, securityKey);
    // An empty signedOver means sign() must return the input byte for byte.
    if (signedOver.isEmpty()) {
        QCOMPARE(sent, url);
        return;
    }
    // The original address text is kept and only "&sn=" plus the digest is appended, even when the
    // digest covers a re-encoded form, as with '|' becoming %7C.
    QCOMPARE(sent, url + "&sn=" + pythonSignature(signedOver, securityKey));
}

// The slots run without an application object.
QTEST_APPLESS_MAIN(TestRequestSigning)
#include "test_requestsigning.moc"
