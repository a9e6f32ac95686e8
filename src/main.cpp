#include "mainwindow/TForm1.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("reviv"));

    TForm1 form(QCoreApplication::applicationDirPath());
    form.showMaximized();
    return app.exec();
}
