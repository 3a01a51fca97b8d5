#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the engine readers share: taking a reply's bytes as text, and joining the several
// translated pieces of one reply into the one result text that is saved and shown.

// The bytes as UTF-8 text, or nothing when they are not valid UTF-8 (overlong forms, encoded
// surrogates, code points beyond U+10FFFF and a sequence cut off at the end all count as
// invalid). A leading byte-order mark is dropped.
std::optional<QString> decodeStrictUtf8(const QByteArray& bytes);

// Joins pieces in order: while the text built so far is empty the next piece replaces it, after
// that each piece is appended as "<so far> \r\n <piece>". So empty leading pieces vanish, while a
// later empty piece still adds a separator.
QString joinResultPieces(const QStringList& pieces);

// Whether a reply is an error page rather than an answer of the service: its Content-Type is
// text/html (parameters and case aside), or its body, after white space and a byte-order mark,
// starts with "<". No engine answers in markup, so such a reply is unusable whatever its status.
bool isErrorPage(const QByteArray& contentType, const QByteArray& body);
