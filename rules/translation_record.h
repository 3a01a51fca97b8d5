#pragma once

#include <optional>

#include <QString>
#include <QStringList>

// The one stored format of a translation record, shared by the history and the marks:
// fields joined by "+=+": engine selection, time, source code, target code, source text, engine
// tag, result, then "word+=+result" pairs for later results under the same key. Texts are
// written exactly as they are, so a "+=+" inside a text reads back as an extra field.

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

// The fields every record holds at the same places: fields 1 to 6 of the text split on "+=+",
// also in history records that carry later results after them.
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

// The fields of a record, empty ones included.
QStringList splitRecord(const QString& record);

// The text the result view shows after a further result arrives: `next` when nothing is shown
// yet, else " <shown> \n OR \n <next>".
QString combineShownResults(const QString& shown, const QString& next);
