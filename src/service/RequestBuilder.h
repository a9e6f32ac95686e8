#pragma once

// One request address of the map service, built in one place: the base
// (scheme "://" host), the path, then the parameters in the order they are
// added, each under its own rule, and the signature last.
//
// Raw parameters (keys, numbers, coordinates, composed styles) go into the
// address as they are given: "&" and "=" stay query syntax, a "%XX" escape
// stays an escape; only "#", which would end the query, becomes "%23". Encoded parameters are UTF-8 percent-encoded first
// (encodeValue: the address text of a lookup, a keyword), so that nothing in
// them is read as query syntax.
//
// The network layer sends an address in its wire form: a character that
// cannot stand in an address (a Chinese character, a space, "|", "#", a stray
// "%") percent-encoded, an escape of a plain letter or digit written as that
// character. The builder knows that form of each part (sentPathAndQuery()), so
// the signature it appends covers exactly what goes over the wire, with no
// reading of the address afterwards.

#include <QList>
#include <QString>
#include <QStringList>

class RequestBuilder
{
public:
    RequestBuilder(QString baseUrl, QString path);

    // name "=" value, the value as given.
    RequestBuilder& raw(const QString& name, const QString& value);
    // name "=" the value percent-encoded (MapServiceClient::encodeValue).
    RequestBuilder& encoded(const QString& name, const QString& value);
    // name "=" each value percent-encoded, joined by `separator` (as given).
    RequestBuilder& encodedList(const QString& name, const QStringList& values, const QString& separator);

    // base "/path?name=value&…", every raw value as given: the address as
    // the program writes it down (a picture address stored with its row).
    QString address() const;
    // "/path?name=value&…" in wire form: what the network layer sends of address().
    QString sentPathAndQuery() const;
    // The address to send: address(), and with a security key, for a request
    // that carries an access key ("ak"), "&sn=" last: the signature of
    // sentPathAndQuery(), which is what the network layer makes of address().
    QString url(const QString& securityKey = QString()) const;

    // A text as it stands in an address on the wire (see above).
    static QString wireForm(const QString& text);

private:
    struct Parameter
    {
        QString name;
        QString value; // raw: as given; encoded: already percent-encoded
    };
    QString m_base;
    QString m_path;
    QList<Parameter> m_parameters;
};
