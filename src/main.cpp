#include "mainwindow/TForm1.h"
#include "widgets/Translations.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("reviv"));
    installChineseTranslations(app);

    TForm1 form(QCoreApplication::applicationDirPath());
    form.showMaximized();
    return app.exec();
}
