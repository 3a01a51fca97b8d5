/*
 * Holds table cases for tests of record storage in which texts contain the record separator,
 * bracketed engine tags or engine words. storedRecord builds each case's record through the app's
 * own composeRecord and appendResult, and the PrintTo overload makes read fields readable when a
 * comparison fails.
 */
#pragma once

#include <ostream>
#include <utility>

#include <QList>
#include <QString>

#include "rules/translation_record.h"

// Read fields as a failed expectation shows them.
inline void PrintTo(const RecordFields& f, std::ostream* out)
{
    *out << "{" << f.timeStamp << ", " << f.fromCode.toStdString() << ", " << f.toCode.toStdString()
         << ", \"" << f.inputText.toStdString() << "\", " << f.engineTag.toStdString() << ", \""
         << f.outputText.toStdString() << "\"}";
}

namespace testsupport {

// Records as the app writes them whose texts hold the record separator: each must read back with
// its source and first result whole.
struct SeparatorRecord {
    // A short description of the case.
    const char* name;
    // The source may be empty or made of separators alone.
    QString source;
    ResultKind kind;  // of the first result
    QString result;
    QList<std::pair<ResultKind, QString>> later;  // results appended afterwards
};

inline QList<SeparatorRecord> separatorRecords()
{
    // Each entry gives the name, the source, the kind of the first result, that result and the
    // later results. The separator appears at the edges, in the middle, twice, in halves, and
    // beside engine tags and engine words.
    return {
        {"at the start of the source", "+=+x", ResultGoogle, "y", {}},
        {"at the end of the source", "x+=+", ResultGoogle, "y", {}},
        {"in the middle of both", "a+=+b", ResultBing, "c+=+d", {}},
        {"twice in both", "a+=+b+=+c", ResultBaidu, "+=+d+=+", {}},
        {"at the start and end of the result", "s", ResultGoogle, "+=+r+=+", {}},
        {"a source of separators alone", "+=++=+", ResultGoogle, "+=+", {}},
        {"texts ending in half a separator", "i +=", ResultGoogle, "j +=", {{ResultBing, "k +="}}},
        {"texts beginning with half a separator", "=+a", ResultGoogle, "=+b", {}},
        {"empty texts", "", ResultGoogle, "", {{ResultBing, ""}}},
        {"with later results",
         "a+=+b",
         ResultGoogle,
         "c+=+d",
         {{ResultBing, "e+=+f"}, {ResultBaidu, "+=+g"}}},
        {"a tag inside the source", "x +=+[Google]+=+ y", ResultGoogle, "r", {}},
        {"a tag inside the source, later results",
         "x +=+[Google]+=+ y",
         ResultGoogle,
         "r",
         {{ResultBing, "s"}}},
        {"a tag inside every text",
         "x +=+[Google]+=+ y",
         ResultGoogle,
         "x' +=+[Google]+=+ y'",
         {{ResultBing, "x'' +=+[Google]+=+ y''"}}},
        {"another tag first in the source", "+=+[Bing]", ResultGoogle, "r", {}},
        {"two tags in both",
         "a+=+[Baidu]+=+b+=+[Bing]+=+c",
         ResultBaidu,
         "a'+=+[Baidu]+=+b'+=+[Bing]+=+c'",
         {}},
        {"an engine word in the source", "a+=+bing+=+b", ResultGoogle, "c", {{ResultBing, "d"}}},
        {"an engine word first in the result", "s", ResultGoogle, "bing+=+x", {}},
        {"an engine word last in the result", "s", ResultGoogle, "x+=+google", {}},
        {"a mark's result holding an engine word", "s", ResultAll, " a+=+google+=+b ", {}},
    };
}

// The record the app stores for `c`: written afresh, then each later result appended.
inline QString storedRecord(const SeparatorRecord& c, const QString& from, const QString& to,
                            double time)
{
    QString record = composeRecord(1, time, from, to, c.source, c.kind, c.result);
    // Results are appended one at a time in list order, and each call takes the record built so
    // far. The "with later results" case goes through two appends, Bing's result and then Baidu's.
    for (const auto& [kind, text] : c.later) record = appendResult(record, kind, text);
    return record;
}

}  // namespace testsupport
