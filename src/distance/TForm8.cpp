#include "TForm8.h"

#include "DistanceRows.h"
#include "core/PassStep.h"
#include "service/LookupReply.h"
#include "service/MapServiceClient.h"
#include "service/ServiceSession.h"
#include "widgets/BatchPass.h"

TForm8::TForm8(const AppContext& context, QWidget* parent)
    : DistancePointsWindow(QStringLiteral("TForm8"), QStringLiteral("测距点"), context, parent)
{
}

void TForm8::measure(PassRun* run)
{
    if (pointCount() < 2) {
        run->finish(PassStep::finished());
        return;
    }
    ResultStore* store = context().store;
    const QString table = DistanceRows::sourceTable(sourceFlag());
    const bool forwardRows = sourceFlag() == QLatin1String("0");
    // With a fixed centre the centre stands in for the first point.
    QString firstPoint;
    Result<DistancePoint> first = DistancePoint{};
    if (hasCentre()) {
        first = DistancePoint::centre(centreName(), centreLongitude(), centreLatitude());
        firstPoint = centreLongitude() + QLatin1Char(',') + centreLatitude();
    } else {
        first = DistancePoint::fromRow(store, table, idAt(0), forwardRows);
        firstPoint = lngLatAt(0);
    }
    const Result<DistancePoint> second = DistancePoint::fromRow(store, table, idAt(1), forwardRows);
    if (!first || !second) {
        run->finish(PassStep::stopped((!first ? first.failure() : second.failure()).text()));
        return;
    }
    const QString url = DistanceRows::requestUrl(context().session->endpoint(), firstPoint, lngLatAt(1),
                                                 MapServiceClient::accessKey(keyText()));
    LookupReply::send(*context().session, url, MapServiceClient::LookupTimeoutMs, run,
                      run->guard([this, run, store, a = *first, b = *second](const LookupReply& reply) {
                          // No answer: the same pair again after a pause, or the pass stops and keeps it.
                          if (const auto step = reply.unansweredStep()) {
                              run->finish(*step);
                              return;
                          }
                          const StoreRow row = DistanceRows::of(a, b, DistanceRows::distanceOf(reply.text));
                          if (const Outcome stored = store->insertWithNextId(DistanceRows::table(), row); !stored) {
                              run->finish(PassStep::stopped(stored.failure().text()));
                              return;
                          }
                          emit rowsStored();
                          run->finish(advance(1));
                      }));
}
