#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "platform/network/http_request.h"

// The Google translation request and the rule that accepts its reply.

// POST http://<host>/translate_a/t with the form
// "client=p&hl=<from>&text=<text>&sl=<from>&tl=<to>": codes as Google spells them, every value
// percent-encoded as UTF-8, so "&", "=", "+" and "%" in the text stay inside the text. `host`
// is an authority as serviceUrl takes it.
platform::HttpRequest buildGoogleRequest(const QString& host, const QString& text,
                                         const QString& from, const QString& to);

// The translation in a reply body, or nothing when the reply is unusable: fewer than 6 bytes,
// not UTF-8, fewer than 3 UTF-16 units, or markup (isErrorPage: an error page is no translation). A
// reply that starts with a double quote loses its first and last character, whatever that last
// one is (a surrogate pair counts as one character, and nothing left is unusable); any other
// reply is taken whole.
std::optional<QString> readGoogleReply(const QByteArray& body);
