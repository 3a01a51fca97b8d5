#pragma once

#include <QString>
#include <QUrl>

// The URL of a translation service from its configured address and a path. The address is an
// authority ("name" or "name:port"), reached over plain http, or an authority with its scheme
// ("https://name[:port]" or "http://..."). An address that is empty, not valid, of another scheme
// or with anything after the authority gives an invalid URL (a request for it fails when sent): a
// configured value can never bring in a path, a query or a fragment of its own.
QUrl serviceUrl(const QString& address, const QString& path);
