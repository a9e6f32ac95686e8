#include "TForm10.h"

#include "core/PassStep.h"
#include "service/LookupReply.h"
#include "service/MapServiceClient.h"
#include "service/ServiceSession.h"
#include "widgets/BatchPass.h"

#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>

TForm10::TForm10(const AppContext& context, QWidget* parent)
    : DistancePointsWindow(QStringLiteral("TForm10"), QStringLiteral("行驶距离计算"), context, parent)
{
    modeBox = new QComboBox(this);
    modeBox->setObjectName(QStringLiteral("sComboBox1"));
    for (RouteMatrix::Mode m : {RouteMatrix::Mode::Driving, RouteMatrix::Mode::Riding, RouteMatrix::Mode::Walking})
        modeBox->addItem(RouteMatrix::modeCaption(m), int(m));
    tacticBox = new QComboBox(this);
    tacticBox->setObjectName(QStringLiteral("sComboBox2"));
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
    return RouteMatrix::Mode(modeBox->currentData().toInt());
}

int TForm10::tactic() const
{
    return tacticBox->currentData().toInt();
}

void TForm10::measure(PassRun* run)
{
    if (pointCount() < 2) {
        run->finish(PassStep::finished());
        return;
    }
    // With a fixed centre the centre goes to the next destinations together,
    // as many as one request answers; otherwise one pair per request.
    RouteMatrix::End origin{nameAt(0), lngLatAt(0)};
    QVector<RouteMatrix::End> destinations;
    if (hasCentre()) {
        origin = {centreName(), centreLongitude() + QLatin1Char(',') + centreLatitude()};
        for (int i = 1; i < pointCount() && destinations.size() < RouteMatrix::MaxElements; i += stride())
            destinations.append({nameAt(i), lngLatAt(i)});
    } else {
        destinations.append({nameAt(1), lngLatAt(1)});
    }
    QStringList to;
    for (const RouteMatrix::End& d : destinations)
        to.append(RouteMatrix::latitudeFirst(d.lngLat));
    const QString url =
        RouteMatrix::requestUrl(context().session->endpoint(), mode(), RouteMatrix::latitudeFirst(origin.lngLat), to,
                                MapServiceClient::accessKey(keyText()), tactic());
    ResultStore* store = context().store;
    LookupReply::send(*context().session, url, MapServiceClient::LookupTimeoutMs, run,
                      run->guard([this, run, store, origin, destinations](const LookupReply& reply) {
                          if (const auto step = reply.unansweredStep()) {
                              run->finish(*step);
                              return;
                          }
                          const QVector<RouteMatrix::Route> routes =
                              RouteMatrix::routesOf(reply.text, int(destinations.size()));
                          for (int i = 0; i < destinations.size(); ++i) {
                              const StoreRow row = RouteMatrix::rowOf(origin, destinations.at(i), routes.at(i));
                              if (const Outcome stored = store->insertWithNextId(RouteMatrix::table(), row); !stored) {
                                  // The pairs stored so far are done; the refused one stays next.
                                  advance(i);
                                  emit rowsStored();
                                  run->finish(PassStep::stopped(stored.failure().text()));
                                  return;
                              }
                          }
                          emit rowsStored();
                          run->finish(advance(int(destinations.size())));
                      }));
}
