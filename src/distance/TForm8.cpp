/*
 * Runs one straight-line distance measurement per pass step. Each call takes the next entry as the
 * second point and uses the centre or entry 0 as the first, with both read back from their result
 * rows. The pair is either stored as a failure at once, when a point lacks coordinates, or sent to
 * the distance service. storePair writes the single t_distance row and advances by one, or stops
 * the pass without advancing.
 */
#include "TForm8.h"

#include "DistanceRows.h"
#include "RouteMatrix.h"
#include "core/PassStep.h"
#include "service/LookupReply.h"
#include "service/MapServiceClient.h"
#include "service/QuotaRule.h"
#include "service/ServiceSession.h"
#include "widgets/BatchPass.h"

TForm8::TForm8(const AppContext& context, QWidget* parent)
    : DistancePointsWindow(QStringLiteral("TForm8"), QStringLiteral("测距点"), context, parent)
{
}

void TForm8::measure(PassRun* run)
{
    // One pair is measured per request and per step.
    const QVector<int> next = nextEntries(1);
    if (next.isEmpty()) {
        run->finish(PassStep::finished());
        return;
    }
    const int secondEntry = next.first();
    ResultStore* store = context().store;
    const QString table = DistanceRows::sourceTable(sourceFlag());
    // The flag "0" marks the forward result rows and selects how a row is read.
    const bool forwardRows = sourceFlag() == QLatin1String("0");
    // With a fixed centre the centre stands in for the first point.
    QString firstPoint;
    // This is only a starting value; both branches replace it.
    Result<DistancePoint> first = DistancePoint{};
    if (hasCentre()) {
        first = DistancePoint::centre(centreName(), centreLongitude(), centreLatitude());
        firstPoint = centreLongitude() + QLatin1Char(',') + centreLatitude();
    } else {
        first = DistancePoint::fromRow(store, table, idAt(0), forwardRows);
        firstPoint = lngLatAt(0);
    }
    const Result<DistancePoint> second = DistancePoint::fromRow(store, table, idAt(secondEntry), forwardRows);
    // If either row cannot be read, the pass stops with the first failure, and nothing is stored.
    if (!first || !second) {
        run->finish(PassStep::stopped((!first ? first.failure() : second.failure()).text()));
        return;
    }
    const QString secondPoint = lngLatAt(secondEntry);
    // The pair is stored with its distance, or with why it has none; the pass goes on.
    const auto storePair = [this, run, store, a = *first, b = *second](const QString& distance,
                                                                       const QString& failure) {
        // Without a distance, the failure text goes into the distance's place, so the row still
        // records the pair.
        const StoreRow row = DistanceRows::of(a, b, distance.isEmpty() ? failure : distance);
        if (const Outcome stored = store->insertWithNextId(DistanceRows::table(), row); !stored) {
            run->finish(PassStep::stopped(stored.failure().text()));
            return;
        }
        emit rowsStored();
        // A pair stored without a distance counts as one failure.
        run->finish(advance(1, distance.isEmpty() ? 1 : 0));
    };
    // A point without coordinates is not sent.
    if (!RouteMatrix::hasPoint(firstPoint) || !RouteMatrix::hasPoint(secondPoint)) {
        // When both points lack coordinates, the message names the first point.
        storePair(QString(), RouteMatrix::hasPoint(firstPoint) ? QStringLiteral("未测：第二点没有坐标")
                                                               : QStringLiteral("未测：第一点没有坐标"));
        return;
    }
    const QString url = DistanceRows::requestUrl(context().session->endpoint(), firstPoint, secondPoint,
                                                 context().session->key(keyText()));
    LookupReply::send(*context().session, url, MapServiceClient::LookupTimeoutMs, run,
                      run->guard([this, run, storePair](const LookupReply& reply) {
                          // No answer: the same pair again after a pause, or the pass stops and keeps it.
                          if (const auto step =
                                  QuotaRule::stepAfter(reply, *context().session, keyText(), pass()->engine())) {
                              run->finish(*step);
                              return;
                          }
                          if (reply.kind == LookupReply::Rejected) {
                              // The service's error text is stored with the same prefix as the
                              // local failures.
                              storePair(QString(), QStringLiteral("未测：") + reply.errorString);
                              return;
                          }
                          // Both are parsed from the reply; the failure is used only when no
                          // distance was found.
                          storePair(DistanceRows::distanceOf(reply.text), DistanceRows::failureOf(reply.text));
                      }));
}
