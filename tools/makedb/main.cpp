// makedb OUT.dat
// Creates a fresh result store OUT.dat (replacing any old one) from the schema
// built into the program, the same way the program makes one when it finds none.
#include "core/StoreSchema.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: makedb OUT.dat\n");
        return 2;
    }
    const Outcome made = StoreSchema::create(args.at(1));
    if (!made) {
        std::fprintf(stderr, "makedb: %s\n", qPrintable(made.failure().message));
        return 1;
    }
    return 0;
}
