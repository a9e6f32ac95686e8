#pragma once

// The map service simulator started in-process on a free loopback port for one
// test, with a few helpers for reading what it received.

#include "MapSim.h"

#include <QString>
#include <QStringList>

class Simulator : public mapsim::Server
{
public:
    Simulator(); // started; QVERIFY(sim.port() > 0) in the test
    QString host() const { return QString::fromStdString(hostPort()); }
    QString baseUrl() const { return QStringLiteral("http://") + host(); }
    // The raw targets ("/path?query") received that start with `prefix`.
    QStringList targets(const std::string& prefix = std::string()) const;
};
