#pragma once

// A small pull scanner for large, machine-written XML parts such as the sheet
// data of a workbook: it works on the UTF-8 bytes as they stream in and gives
// elements by local name, raw attribute values and decoded text, without
// building strings for what the caller skips. QXmlStreamReader reads such a
// part at about 14 MB/s here, this at several times that, which is what a
// million-row sheet needs. It checks far less than a validating parser: it is
// for the bulk part only; the small parts around it go through QXmlStreamReader.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QIODevice;

class XmlScanner
{
public:
    enum Token { StartElement, EndElement, Text, End, Error };

    explicit XmlScanner(QIODevice* device);

    Token next();
    // The element's name without its prefix (StartElement, EndElement).
    QByteArrayView name() const { return m_name; }
    // An attribute of the start element by its local name, undecoded; empty when missing.
    QByteArrayView attribute(QByteArrayView localName) const;
    // Appends the text of a Text token, with entities and character references decoded.
    void appendText(QByteArray* out) const;
    QString errorString() const { return m_error; }

private:
    bool fill(); // reads more; false at the end of the device
    qsizetype find(char c, qsizetype from);
    Token fail(const QString& reason);

    QIODevice* m_device;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_atEnd = false;
    bool m_pendingEnd = false; // a self-closing element: its end comes next
    bool m_cdata = false;
    QByteArrayView m_name;
    QByteArrayView m_attributes;
    QByteArrayView m_text;
    QString m_error;
};
