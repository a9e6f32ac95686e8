#pragma once

// One run of "单点地图" on a result tab: a picture per selected row from the
// map address stored with the row (rows without one are passed over: no file,
// no step), and its panorama when the settings ask for it, written into the
// map folder under the settings' naming. The rows are taken by their rowids at
// the click and each is read when its turn comes. One request at a time, each
// answered through the event loop, so the window stays usable; the run is a
// job the tab's progress panel shows, and its cancel is seen between rows.
//
// Every row gets files of its own: a name already given in the run gets " (2)",
// " (3)"…. A picture the service does not deliver (no answer, or an answer that
// is no picture, such as the service's refusal) leaves no file, and a file that
// cannot be written is passed over; the run goes on, and at the end both are
// said once, after the folder is opened.

#include "MapImages.h"
#include "MapRun.h"
#include "RunFailures.h"
#include "RunFileNames.h"
#include "core/DataDir.h"
#include "core/Job.h"

#include <QObject>
#include <QVector>

struct ServiceReply;
class ServiceSession;

class SinglePointImages : public QObject
{
    Q_OBJECT

public:
    SinglePointImages(const MapRun& run, const MapImageColumns& columns, const DataDir& dataDir,
                      ServiceSession* session, QObject* parent = nullptr);

    // Starts a run over the selected rows; nothing when another long job of
    // the tab runs or no row is selected.
    void start();
    bool running() const { return m_job != nullptr; }

    // Read time-out of each picture request.
    static constexpr int TimeoutMs = 10000;

signals:
    void finished();

private:
    void nextRow();
    void afterImage();
    void panoramaArrived(const QString& url, const ServiceReply& reply);
    void rowDone();
    void finish(const Outcome& outcome);

    MapRun m_run;
    MapImageColumns m_columns;
    DataDir m_dataDir;
    ServiceSession* m_session;

    // The run under way.
    Job* m_job = nullptr;
    TakenRows m_rows;
    qsizetype m_next = 0;    // the next row's place in the selection
    qsizetype m_fetched = 0; // rows whose pictures are done
    MapImageRow m_row;       // the row under way
    NamingMode m_naming = NamingMode::Address;
    bool m_panorama = false;
    QString m_folder;
    QString m_panoramaFile; // of the row under way
    QByteArray m_placeholder;
    RunFileNames m_names{QString(), {}, false};
    RunFailures m_failures;
};
