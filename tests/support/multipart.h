/*
 * Splits a multipart/form-data body into a map from each part's name to its raw content, using the
 * boundary named in the Content-Type value.
 */
#pragma once

#include <QByteArray>
#include <QHash>

namespace testsupport {

// The parts of a multipart/form-data body by field name, as a transcription server reads them.
inline QHash<QByteArray, QByteArray> multipartFields(const QByteArray& contentType,
                                                     const QByteArray& body)
{
    QHash<QByteArray, QByteArray> fields;
    const qsizetype at = contentType.indexOf("boundary=");
    if (at < 0) return fields;
    // The offset 9 skips "boundary="; each delimiter in the body is two dashes followed by the
    // boundary.
    const QByteArray delimiter = "--" + contentType.mid(at + 9).trimmed();
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes right after a delimiter close the body.
        if (body.mid(pos, 2) == "--") break;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", pos);
        const qsizetype next = body.indexOf("\r\n" + delimiter, headEnd);
        if (headEnd < 0 || next < 0) break;
        const QByteArray head = body.mid(pos, headEnd - pos);
        const qsizetype nameAt = head.indexOf("name=\"");
        if (nameAt >= 0) {
            const qsizetype nameEnd = head.indexOf('"', nameAt + 6);
            // A part's content runs from after its blank line to the line break before the next
            // delimiter; a repeated name keeps the later part.
            fields.insert(head.mid(nameAt + 6, nameEnd - nameAt - 6),
                          body.mid(headEnd + 4, next - headEnd - 4));
        }
        pos = next + 2;
    }
    return fields;
}

}  // namespace testsupport
