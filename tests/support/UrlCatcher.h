#pragma once

// Takes the addresses the program hands to the desktop (a folder to show, a
// page to open) instead of a file browser or web browser opening them:
//   QDesktopServices::setUrlHandler("file", &catcher, "open");

#include <QList>
#include <QObject>
#include <QUrl>

class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }
};
