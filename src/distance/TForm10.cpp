/*
 * Measures road distance and travel time for a points window through the route matrix, one pass
 * step per call of measure. The constructor adds the travel mode and route preference boxes that
 * mode() and tactic() read. measure takes the next entries, fails pairs without coordinates
 * locally, sends the rest in one request and merges the reply back into destination order. store
 * writes one t_rm row per pair and advances. m_oneByOne is shared by load, measure and store: a
 * batch refused as a whole sets it, and it forces one pair per request until that many pairs are
 * stored.
 */
#include "TForm10.h"

#include "core/PassStep.h"
#include "service/LookupReply.h"
#include "service/MapServiceClient.h"
#include "service/QuotaRule.h"
#include "service/ServiceSession.h"
#include "widgets/BatchPass.h"

#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include <algorithm>

TForm10::TForm10(const AppContext& context, QWidget* parent)
    : DistancePointsWindow(QStringLiteral("TForm10"), QStringLiteral("行驶距离计算"), context, parent)
{
    modeBox = new QComboBox(this);
    modeBox->setObjectName(QStringLiteral("sComboBox1"));
    // Each item carries int(m) as its data, which mode() casts back.
    for (RouteMatrix::Mode m : {RouteMatrix::Mode::Driving, RouteMatrix::Mode::Riding, RouteMatrix::Mode::Walking})
        modeBox->addItem(RouteMatrix::modeCaption(m), int(m));
    tacticBox = new QComboBox(this);
    tacticBox->setObjectName(QStringLiteral("sComboBox2"));
    // The first entry becomes current when added, so the default preference is preselected.
    for (const RouteMatrix::Tactic& t : RouteMatrix::drivingTactics())
        tacticBox->addItem(t.caption, t.value);
    // The route preference is the driving route's only.
    connect(modeBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { tacticBox->setEnabled(mode() == RouteMatrix::Mode::Driving); });

    auto* boxes = new QFormLayout;
    boxes->addRow(QStringLiteral("出行方式："), modeBox);
    boxes->addRow(QStringLiteral("路线偏好："), tacticBox);
    optionsLayout()->addLayout(boxes);
}

RouteMatrix::Mode TForm10::mode() const
{
    // This is valid because every item's data is an int(Mode) set in the constructor.
    return RouteMatrix::Mode(modeBox->currentData().toInt());
}

int TForm10::tactic() const
{
    return tacticBox->currentData().toInt();
}

void TForm10::load(const QVector<ChosenPoint>& points, const QString& sourceFlag)
{
    // This is cleared before the base load, so a freshly loaded set of points batches again even
    // if the last pass was left sending one pair at a time.
    m_oneByOne = 0;
    DistancePointsWindow::load(points, sourceFlag);
}

void TForm10::measure(PassRun* run)
{
    // With a fixed centre the centre goes to the next destinations together,
    // as many as one request answers; otherwise one pair per request. After a
    // batch the service refused as a whole, its pairs go one by one, so that
    // one bad point fails alone.
    const int batch = hasCentre() && m_oneByOne == 0 ? RouteMatrix::MaxElements : 1;
    // This yields up to batch indexes; none left means the pass is over.
    const QVector<int> next = nextEntries(batch);
    if (next.isEmpty()) {
        run->finish(PassStep::finished());
        return;
    }
    // Without a centre, entry 0 is the origin of every pair.
    RouteMatrix::End origin{nameAt(0), lngLatAt(0)};
    if (hasCentre())
        origin = {centreName(), centreLongitude() + QLatin1Char(',') + centreLatitude()};
    QVector<RouteMatrix::End> destinations;
    for (int i : next)
        destinations.append({nameAt(i), lngLatAt(i)});

    // A pair with a point without coordinates is not sent: it fails with why.
    QVector<RouteMatrix::Route> routes(destinations.size());
    // sent[k] is the destination that reply element k belongs to, and to holds the same points in
    // the same order; with three destinations where the second lacks coordinates, sent is [0, 2]
    // and element 1 goes to destination 2.
    QVector<int> sent; // indexes into destinations
    QStringList to;
    for (int i = 0; i < destinations.size(); ++i) {
        // An origin without coordinates fails every pair, which leaves sent empty.
        if (!RouteMatrix::hasPoint(origin.lngLat)) {
            routes[i] = RouteMatrix::Route::failedBecause(QStringLiteral("起点没有坐标"));
        } else if (!RouteMatrix::hasPoint(destinations.at(i).lngLat)) {
            routes[i] = RouteMatrix::Route::failedBecause(QStringLiteral("终点没有坐标"));
        } else {
            sent.append(i);
            to.append(RouteMatrix::latitudeFirst(destinations.at(i).lngLat));
        }
    }
    const RouteMatrix::Measure measure = RouteMatrix::Measure::of(mode(), tactic());
    // With nothing to send, the local failures are stored without a request.
    if (sent.isEmpty()) {
        run->finish(store(origin, destinations, routes, measure));
        return;
    }
    const QString url =
        RouteMatrix::requestUrl(context().session->endpoint(), mode(), RouteMatrix::latitudeFirst(origin.lngLat), to,
                                context().session->key(keyText()), tactic());
    LookupReply::send(
        *context().session, url, MapServiceClient::LookupTimeoutMs, run,
        run->guard([this, run, origin, destinations, routes, sent, measure](const LookupReply& reply) {
            // When the quota rule yields a step, nothing is stored or advanced, so these entries
            // are taken again.
            if (const auto step = QuotaRule::stepAfter(reply, *context().session, keyText(), pass()->engine())) {
                run->finish(*step);
                return;
            }
            QVector<RouteMatrix::Route> all = routes;
            // A rejected request fails each sent pair with its error text; otherwise routesOf
            // returns exactly sent.size() routes.
            const QVector<RouteMatrix::Route> answered =
                reply.kind == LookupReply::Rejected
                    ? QVector<RouteMatrix::Route>(sent.size(), RouteMatrix::Route::failedBecause(reply.errorString))
                    : RouteMatrix::routesOf(reply.text, int(sent.size()));
            const bool refusedWhole =
                std::all_of(answered.cbegin(), answered.cend(), [](const RouteMatrix::Route& r) { return r.failed(); });
            // A single refused pair is stored as a failure. With several pairs, nothing is stored,
            // and m_oneByOne covers all of this batch's destinations, including those not sent.
            if (refusedWhole && sent.size() > 1) {
                // Which point the service could not take is not said: each pair alone.
                m_oneByOne = int(destinations.size());
                // No entry is settled, so the same entries come next, now one per request.
                PassStep again = PassStep::next();
                again.settled = 0;
                again.soon = true;
                run->finish(again);
                return;
            }
            // The answered routes overwrite only the sent slots; the local failures stay in place.
            for (int k = 0; k < sent.size(); ++k)
                all[sent.at(k)] = answered.at(k);
            run->finish(store(origin, destinations, all, measure));
        }));
}

PassStep TForm10::store(const RouteMatrix::End& origin, const QVector<RouteMatrix::End>& destinations,
                        const QVector<RouteMatrix::Route>& routes, const RouteMatrix::Measure& measure)
{
    // Rows are inserted in destination order, and failed counts the failures among them.
    ResultStore* resultStore = context().store;
    int failed = 0;
    for (int i = 0; i < destinations.size(); ++i) {
        const StoreRow row = RouteMatrix::rowOf(origin, destinations.at(i), routes.at(i), measure);
        if (const Outcome stored = resultStore->insertWithNextId(RouteMatrix::table(), row); !stored) {
            // The pairs stored so far are done; the refused one stays next.
            advance(i, failed);
            emit rowsStored();
            return PassStep::stopped(stored.failure().text());
        }
        if (routes.at(i).failed())
            ++failed;
    }
    emit rowsStored();
    // Each stored pair uses up one of the one-by-one pairs, never going below 0. For example, 50
    // becomes 49 after a single pair.
    m_oneByOne = qMax(0, m_oneByOne - int(destinations.size()));
    return advance(int(destinations.size()), failed);
}
