/*
 * Starts the simulator on construction and lists the recorded request targets that match a prefix.
 */
#include "Simulator.h"

Simulator::Simulator()
{
    start(0);
}

QStringList Simulator::targets(const std::string& prefix) const
{
    QStringList out;
    // An empty prefix matches every target, since comparing zero characters gives 0.
    for (const mapsim::Request& r : requests()) {
        if (r.target.compare(0, prefix.size(), prefix) == 0)
            out.append(QString::fromStdString(r.target));
    }
    return out;
}
