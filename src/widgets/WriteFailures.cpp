#include "WriteFailures.h"

#include "MessageBox.h"

#include <QFileInfo>
#include <QSet>

namespace WriteFailures {

namespace {
// The files whose last write failed and has been reported.
QSet<QString> s_failing;
} // namespace

bool report(QWidget* parent, const QString& path, const Outcome& outcome)
{
    const QString key = QFileInfo(path).absoluteFilePath();
    if (outcome) {
        s_failing.remove(key);
        return true;
    }
    if (!s_failing.contains(key)) {
        s_failing.insert(key);
        MessageBox::failure(parent, outcome);
    }
    return false;
}

void reset()
{
    s_failing.clear();
}

} // namespace WriteFailures
