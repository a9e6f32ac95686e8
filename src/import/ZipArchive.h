#pragma once

// A zip archive read through libzip (the container of .xlsx and .ods files):
// whole small entries as bytes, large ones as a sequential device, so that a
// sheet of a million rows is parsed as it is inflated and never held whole.

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>

struct zip;
struct zip_file;

class ZipArchive
{
public:
    ZipArchive() = default;
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // false with errorString() when the file is missing, unreadable or not a zip archive.
    bool open(const QString& path);
    bool contains(const QString& name) const;
    // The whole entry; false when it is missing or cannot be inflated.
    bool read(const QString& name, QByteArray* bytes);
    // The entry as a device read as it inflates; nullptr when it is missing.
    std::unique_ptr<QIODevice> stream(const QString& name);
    QString errorString() const { return m_error; }

private:
    zip* m_zip = nullptr;
    QString m_error;
};
