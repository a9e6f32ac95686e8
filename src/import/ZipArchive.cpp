#include "ZipArchive.h"

#include <QFile>

#include <zip.h>

namespace {

// A zip entry as a sequential read-only device.
class ZipEntryDevice : public QIODevice
{
public:
    explicit ZipEntryDevice(zip_file_t* file)
        : m_file(file)
    {
        QIODevice::open(QIODevice::ReadOnly);
    }
    ~ZipEntryDevice() override { zip_fclose(m_file); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const zip_int64_t n = zip_fread(m_file, data, zip_uint64_t(maxSize));
        if (n < 0) {
            setErrorString(QString::fromUtf8(zip_file_strerror(m_file)));
            return -1;
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file_t* m_file;
};

} // namespace

ZipArchive::~ZipArchive()
{
    if (m_zip)
        zip_discard(m_zip);
}

bool ZipArchive::open(const QString& path)
{
    if (m_zip) {
        zip_discard(m_zip);
        m_zip = nullptr;
    }
    int error = 0;
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!m_zip) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        m_error = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        return false;
    }
    return true;
}

bool ZipArchive::contains(const QString& name) const
{
    return m_zip && zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0;
}

bool ZipArchive::read(const QString& name, QByteArray* bytes)
{
    std::unique_ptr<QIODevice> device = stream(name);
    if (!device)
        return false;
    bytes->clear();
    char buffer[65536];
    for (;;) {
        const qint64 n = device->read(buffer, sizeof buffer);
        if (n < 0) {
            m_error = device->errorString();
            return false;
        }
        if (n == 0)
            return true;
        bytes->append(buffer, n);
    }
}

std::unique_ptr<QIODevice> ZipArchive::stream(const QString& name)
{
    if (!m_zip)
        return nullptr;
    zip_file_t* file = zip_fopen(m_zip, name.toUtf8().constData(), 0);
    if (!file) {
        m_error = QString::fromUtf8(zip_strerror(m_zip));
        return nullptr;
    }
    return std::make_unique<ZipEntryDevice>(file);
}
