#pragma once

#include <optional>

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

// The one stored format of a translation record, shared by the history and the marks:
// fields joined by "+=+": engine selection, time, source code, target code, source text, engine
// tag, result, then "word+=+result" pairs for later results under the same key. Texts are
// written exactly as they are: a "+=+" inside a source or a result is not marked, and reading a
// record back (`recordLayout`) anchors on the fields no user text decides.

// Which result a record is written for (numbered apart from the engine selection).
enum ResultKind : qint64 { ResultBaidu = 0, ResultBing = 1, ResultGoogle = 2, ResultAll = 100 };

// Which record dictionary a result goes into.
enum RecordListType : qint64 { HistoryList = 0, MarkList = 1 };

// The record separator.
inline const QString kRecordSeparator = QStringLiteral("+=+");

// "[Baidu]", "[Bing]", "[Google]" or "[All]"; empty for any other value.
QString engineTag(ResultKind kind);

// "baidu", "bing" or "google": the word before a later result appended to a record; empty for
// ResultAll (whose records are always written afresh) and any other value.
QString extraEngineWord(ResultKind kind);

// A new seven-field record. The time is written with "%f": six decimals and a point whatever
// the locale.
QString composeRecord(qint64 engineSelection, double time, const QString& from, const QString& to,
                      const QString& input, ResultKind kind, const QString& result);

// `oldRecord` + "+=+<word>+=+" + `result` for a later result of an engine. Kinds without an
// extra word are never appended: `oldRecord` comes back unchanged, and the caller writes a new
// record instead.
QString appendResult(const QString& oldRecord, ResultKind kind, const QString& result);

// Where the fields of a record lie in its text. Reading a record back:
//
// 1. Fields 0 to 3 (engine number, time, source code, target code) never hold a separator: they
//    end at the first four separators a left-to-right split cuts at. A record that such a split
//    cuts into fewer than seven fields has no reading.
// 2. The engine tag is "[Baidu]", "[Bing]", "[Google]" or "[All]" between two separators, after
//    field 3. The source text is everything between field 3's separator and the tag's, and the
//    first result begins after the tag's second separator. Separators are found wherever they
//    stand, so a text ending in "+=" or beginning with "=+" does not hide one.
// 3. The first result ends where a later result begins: at the first "+=+baidu+=+",
//    "+=+bing+=+" or "+=+google+=+" from its beginning on, or at the end. A mark ("[All]") never
//    carries later results: its result runs to the end.
// 4. When a text itself holds a tag between separators, more than one reading is possible. The
//    one taken is that whose source and first result hold the most nearly equal number of
//    separators (a translation keeps the marks of its source), and of those the one with the
//    longest source: the user's own words are kept whole before a result is.
// 5. A record without a tag after field 3 was not written by this app: fields 4, 5 and 6 of the
//    split are read by their places.
//
// So every record reads back exactly as it was written, except possibly one whose result holds a
// tag between separators, whose source holds more of them than its result mirrors, or whose
// history result holds an engine word between separators: such a record is read as above.
struct RecordLayout {
    struct Span {
        qsizetype from = 0;
        qsizetype length = 0;
        friend bool operator==(const Span&, const Span&) = default;
    };
    Span engineNumber;
    Span timeStamp;
    Span fromCode;
    Span toCode;
    Span inputText;
    Span engineTag;
    Span outputText;  // the first result
    // Where the later results begin ("+=+word+=+result..."): the end of the first result.
    qsizetype laterResults = 0;
    friend bool operator==(const RecordLayout&, const RecordLayout&) = default;
};

// The layout of `record` (see `RecordLayout`), or nothing when it has fewer than seven fields.
std::optional<RecordLayout> recordLayout(QStringView record);
// The same reading of a record held as UTF-8: the anchors are ASCII, so spans are byte offsets
// of the same fields.
std::optional<RecordLayout> recordLayout(QByteArrayView utf8Record);

// The fields every list shows of a record, read by `recordLayout`.
struct RecordFields {
    double timeStamp = 0;
    QString fromCode;
    QString toCode;
    QString inputText;
    QString engineTag;
    QString outputText;  // the first result
    friend bool operator==(const RecordFields&, const RecordFields&) = default;
};

// Nothing when the record has fewer than seven fields. A time that is not a number reads as 0.
std::optional<RecordFields> parseRecord(const QString& record);

// The stored text cut at every separator, empty fields included: the format's raw pieces, for
// checking what was written. Texts are read back by `recordLayout` and `parseRecord` only.
QStringList splitRecord(const QString& record);

// The text the result view shows after a further result arrives: `next` when nothing is shown
// yet, else " <shown> \n OR \n <next>".
QString combineShownResults(const QString& shown, const QString& next);
