/*
 * Starts the Qt application with Chinese translations, asks which data folder to use and makes
 * sure its map folder exists. It then takes the folder's lock and shows the main window maximized
 * until the event loop ends.
 */
#include "core/DataDirLock.h"
#include "mainwindow/TForm1.h"
#include "widgets/DataFolderChoice.h"
#include "widgets/MessageBox.h"
#include "widgets/Translations.h"

#include <QApplication>
#include <QStandardPaths>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("reviv"));
    installChineseTranslations(app);

    const QString appDir = DataFolderChoice::choose(nullptr, TForm1::caption(), QCoreApplication::applicationDirPath(),
                                                    QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    // An empty choice ends the program with status 1.
    if (appDir.isEmpty())
        return 1;
    DataDir dataDir(appDir);
    dataDir.ensureMapFolder();
    // The lock lives in main's scope, so it is held until exec() returns. If it can't be acquired,
    // its failure message is shown and the program exits with 1.
    DataDirLock lock(dataDir);
    if (const Outcome claimed = lock.acquire(); !claimed) {
        MessageBox::warning(nullptr, TForm1::caption(), claimed.failure().message);
        return 1;
    }

    TForm1 form(appDir);
    form.showMaximized();
    return QApplication::exec();
}
