#pragma once

#include <QString>
#include <QUrl>

// The URL of a translation service from its configured authority ("name" or "name:port") and a
// path. An authority that is empty or not valid gives an invalid URL (a request for it fails
// when sent): a configured value can never bring in a path, a query or a fragment of its own.
QUrl serviceUrl(const QString& authority, const QString& path);
