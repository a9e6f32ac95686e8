#pragma once

// Signed requests for access keys the service checks by signature: every
// request that carries a key ("ak=") gets "&sn=" last, the MD5 (lower-case hex)
// of the form-encoded text (UTF-8, unreserved characters kept, space as "+",
// everything else "%XX") of path "?" query exactly as sent, followed by the
// security key. The security key comes from db/service.ini ("sk"); it is
// never shown and never written anywhere else. RequestBuilder signs the
// addresses it builds; sign() is for an address read back from the store.

#include <QString>

namespace RequestSigning {

// The signature of one request: `pathAndQuery` as sent ("/geocoding/v3/?address=…&ak=…").
QString signature(const QString& pathAndQuery, const QString& securityKey);

// An address written earlier (a stored panorama address) with "&sn="
// appended, computed over what the network layer will send of it; the address
// unchanged when there is no security key or it carries no key.
QString sign(const QString& url, const QString& securityKey);

} // namespace RequestSigning
