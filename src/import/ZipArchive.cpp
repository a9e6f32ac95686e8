/*
 * Wraps a libzip archive opened read-only. open() replaces any archive already held, and
 * contains() looks entries up by name. stream() hands out an entry as a QIODevice that inflates
 * data on each read, and read() drains such a device into a byte array. Each failure is stored in
 * m_error as a user-facing reason grouped from the libzip error code, followed by libzip's own
 * message.
 */
#include "ZipArchive.h"

#include <QFile>

#include <zip.h>

namespace {

// A libzip failure in words a user reads, the library's own words beside them.
QString reason(zip_error_t* error)
{
    QString why;
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_NOZIP:
        why = QStringLiteral("不是 zip 压缩包，或文件已被截断");
        break;
    case ZIP_ER_INCONS:
    case ZIP_ER_CRC:
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
    case ZIP_ER_EOF:
        why = QStringLiteral("压缩包已损坏");
        break;
    case ZIP_ER_NOENT:
        why = QStringLiteral("文件不存在");
        break;
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL:
        why = QStringLiteral("无法读取文件");
        break;
    case ZIP_ER_MEMORY:
        why = QStringLiteral("内存不足");
        break;
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        why = QStringLiteral("压缩包有密码保护");
        break;
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_MULTIDISK:
        why = QStringLiteral("不支持这种压缩方式");
        break;
    default:
        why = QStringLiteral("压缩包无法读取");
        break;
    }
    // The grouped reason and the library's message are joined by a full-width colon.
    return QStringLiteral("%1：%2").arg(why, QString::fromUtf8(zip_error_strerror(error)));
}

// A zip entry as a sequential read-only device.
class ZipEntryDevice : public QIODevice
{
public:
    // Opens itself read-only on construction so reads work at once, and owns the libzip file
    // handle, closing it in the destructor.
    explicit ZipEntryDevice(zip_file_t* file)
        : m_file(file)
    {
        QIODevice::open(QIODevice::ReadOnly);
    }
    ~ZipEntryDevice() override { zip_fclose(m_file); }
    bool isSequential() const override { return true; }

protected:
    // Returns bytes as libzip inflates them, and 0 at the entry's end. On failure it returns -1
    // and sets the reason as the device's error string, which read() and XmlScanner::fill pass on.
    qint64 readData(char* data, qint64 maxSize) override
    {
        const zip_int64_t n = zip_fread(m_file, data, zip_uint64_t(maxSize));
        if (n < 0) {
            setErrorString(reason(zip_file_get_error(m_file)));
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
    // Discards an archive opened earlier so that reopening does not leak its handle.
    if (m_zip) {
        zip_discard(m_zip);
        m_zip = nullptr;
    }
    int error = 0;
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!m_zip) {
        // zip_open reports only a bare code; wrapping it in a zip_error_t lets reason() give both
        // texts, and fini releases it.
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        m_error = reason(&e);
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
    // Clears bytes, then appends the entry 64 KiB at a time until a read returns zero. On failure
    // it returns false with m_error set, and bytes may hold part of the entry.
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
    // With no open archive it returns nullptr and leaves m_error as it was.
    if (!m_zip)
        return nullptr;
    zip_file_t* file = zip_fopen(m_zip, name.toUtf8().constData(), 0);
    if (!file) {
        m_error = reason(zip_get_error(m_zip));
        return nullptr;
    }
    return std::make_unique<ZipEntryDevice>(file);
}
