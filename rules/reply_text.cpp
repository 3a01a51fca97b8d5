/*
 * Turns reply bytes into text, joins a reply's pieces into one result and spots HTML error pages,
 * for the engine readers.
 */
#include "reply_text.h"

#include <QStringDecoder>

std::optional<QString> decodeStrictUtf8(const QByteArray& bytes)
{
    // Stateless: a sequence cut off at the end is an error rather than state kept for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

QString joinResultPieces(const QStringList& pieces)
{
    QString joined;
    for (const QString& piece : pieces) {
        // Example: {"", "a", "", "b"} becomes "a", then "a \r\n ", then "a \r\n  \r\n b".
        if (joined.isEmpty())
            joined = piece;
        else
            joined += QStringLiteral(" \r\n ") + piece;
    }
    return joined;
}

bool isErrorPage(const QByteArray& contentType, const QByteArray& body)
{
    // An empty or missing Content-Type gives an empty media type and falls through to the body
    // check.
    const QByteArray mediaType = contentType.split(';').value(0).trimmed().toLower();
    if (mediaType == "text/html") return true;
    QByteArrayView rest(body);
    // The mark is skipped once, before the white space.
    if (rest.startsWith("\xEF\xBB\xBF")) rest = rest.sliced(3);
    while (!rest.isEmpty() && QChar::isSpace(uchar(rest.front()))) rest = rest.sliced(1);
    return rest.startsWith('<');
}
