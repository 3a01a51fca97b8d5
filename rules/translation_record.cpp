#include "translation_record.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

#include <QVarLengthArray>

#include "engine_table.h"
#include "platform/core/values.h"

QString engineTag(ResultKind kind)
{
    if (kind == ResultAll) return QStringLiteral("[All]");
    const EngineRow* row = engineRowForKind(kind);
    return row ? QLatin1String(row->tag) : QString();
}

QString extraEngineWord(ResultKind kind)
{
    const EngineRow* row = engineRowForKind(kind);
    return row ? QLatin1String(row->word) : QString();
}

QString composeRecord(qint64 engineSelection, double time, const QString& from, const QString& to,
                      const QString& input, ResultKind kind, const QString& result)
{
    // Joined rather than filled into a format: a "%1" inside a text must stay as it is.
    return QStringList{QString::number(engineSelection),
                       platform::formatFixed6(time),
                       from,
                       to,
                       input,
                       engineTag(kind),
                       result}
        .join(kRecordSeparator);
}

QString appendResult(const QString& oldRecord, ResultKind kind, const QString& result)
{
    const QString word = extraEngineWord(kind);
    if (word.isEmpty()) return oldRecord;
    return oldRecord + kRecordSeparator + word + kRecordSeparator + result;
}

QStringList splitRecord(const QString& record)
{
    return record.split(kRecordSeparator, Qt::KeepEmptyParts);
}

QString combineShownResults(const QString& shown, const QString& next)
{
    if (shown.isEmpty()) return next;
    return QLatin1Char(' ') + shown + QLatin1String(" \n OR \n ") + next;
}

namespace {

qsizetype nextSeparator(QStringView record, qsizetype from)
{
    return record.indexOf(kRecordSeparator, from);
}

qsizetype nextSeparator(QByteArrayView record, qsizetype from)
{
    // A million records go through here in an export: memchr finds each plus sign.
    const char* data = record.data();
    const qsizetype end = record.size() - 2;
    for (qsizetype i = from; i < end;) {
        const void* plus = std::memchr(data + i, '+', size_t(end - i));
        if (!plus) return -1;
        i = static_cast<const char*>(plus) - data;
        if (data[i + 1] == '=' && data[i + 2] == '+') return i;
        ++i;
    }
    return -1;
}

bool hasAt(QStringView record, qsizetype at, const char* ascii)
{
    return record.sliced(at).startsWith(QLatin1StringView(ascii));
}

bool hasAt(QByteArrayView record, qsizetype at, const char* ascii)
{
    return record.sliced(at).startsWith(QByteArrayView(ascii));
}

// The length of "+=+<anchor>+=+" at `at` for one of `anchors`, or 0.
template <typename View, typename Anchors>
qsizetype anchorAt(View record, qsizetype at, const Anchors& anchors)
{
    constexpr qsizetype kSep = 3;
    for (const char* anchor : anchors) {
        const qsizetype length = qsizetype(std::strlen(anchor));
        if (hasAt(record, at + kSep, anchor) && record.size() - (at + kSep + length) >= kSep &&
            hasAt(record, at + kSep + length, "+=+"))
            return kSep + length + kSep;
    }
    return 0;
}

// What no user text decides: the engine tags and the words of later results.
struct Anchors {
    std::array<const char*, std::tuple_size_v<std::decay_t<decltype(engineTable())>> + 1> tags{};
    std::array<const char*, std::tuple_size_v<std::decay_t<decltype(engineTable())>>> words{};
};

const Anchors& recordAnchors()
{
    static const Anchors anchors = [] {
        Anchors made;
        const auto& rows = engineTable();
        for (size_t i = 0; i < rows.size(); ++i) {
            made.tags[i] = rows[i].tag;
            made.words[i] = rows[i].word;
        }
        made.tags.back() = "[All]";
        return made;
    }();
    return anchors;
}

// The one reading of a record (see `RecordLayout`), for text and for UTF-8 alike.
template <typename View>
std::optional<RecordLayout> layOut(View record)
{
    constexpr qsizetype kSep = 3;  // "+=+"
    // Every place a separator could start, overlapping ones too ("+=+=+" holds two).
    QVarLengthArray<qsizetype, 16> seps;
    // The separators a left-to-right split cuts at; the first six are all the reading needs.
    QVarLengthArray<qsizetype, 6> cuts;
    for (qsizetype at = nextSeparator(record, 0); at >= 0; at = nextSeparator(record, at + 1)) {
        seps.append(at);
        if (cuts.size() < 6 && (cuts.isEmpty() || at >= cuts.back() + kSep)) cuts.append(at);
    }
    if (cuts.size() < 6) return std::nullopt;  // fewer than seven fields

    const Anchors& anchors = recordAnchors();
    const auto& tags = anchors.tags;
    const auto& words = anchors.words;
    // The separators that lie wholly inside [from, to).
    const auto separatorsIn = [&](qsizetype from, qsizetype to) {
        const auto first = std::lower_bound(seps.cbegin(), seps.cend(), from);
        const auto last = std::upper_bound(first, seps.cend(), to - kSep);
        return qsizetype(last - first);
    };
    // Where each later result's "+=+word+=+" starts.
    QVarLengthArray<qsizetype, 4> laterAt;
    for (const qsizetype at : seps)
        if (anchorAt(record, at, words)) laterAt.append(at);

    const qsizetype sourceFrom = cuts[3] + kSep;
    qsizetype tagAt = -1;
    qsizetype tagLength = 0;
    qsizetype resultEnd = 0;
    qsizetype bestGap = 0;
    for (auto it = std::lower_bound(seps.cbegin(), seps.cend(), sourceFrom); it != seps.cend();
         ++it) {
        const qsizetype length = anchorAt(record, *it, tags);
        if (!length) continue;
        const qsizetype resultFrom = *it + length;
        qsizetype end = record.size();
        if (!hasAt(record, *it + kSep, "[All]")) {
            const auto later = std::lower_bound(laterAt.cbegin(), laterAt.cend(), resultFrom);
            if (later != laterAt.cend()) end = *later;
        }
        const qsizetype gap =
            std::abs(separatorsIn(sourceFrom, *it) - separatorsIn(resultFrom, end));
        // Of equal gaps the later tag: the longer source.
        if (tagAt < 0 || gap <= bestGap) {
            tagAt = *it;
            tagLength = length;
            resultEnd = end;
            bestGap = gap;
        }
    }

    using Span = RecordLayout::Span;
    const auto span = [](qsizetype from, qsizetype to) { return Span{from, to - from}; };
    RecordLayout layout;
    layout.engineNumber = span(0, cuts[0]);
    layout.timeStamp = span(cuts[0] + kSep, cuts[1]);
    layout.fromCode = span(cuts[1] + kSep, cuts[2]);
    layout.toCode = span(cuts[2] + kSep, cuts[3]);
    if (tagAt >= 0) {
        layout.inputText = span(sourceFrom, tagAt);
        layout.engineTag = span(tagAt + kSep, tagAt + tagLength - kSep);
        layout.outputText = span(tagAt + tagLength, resultEnd);
    } else {
        // Not written by this app: fields 4 to 6 by their places.
        const auto next = std::lower_bound(seps.cbegin(), seps.cend(), cuts[5] + kSep);
        layout.inputText = span(sourceFrom, cuts[4]);
        layout.engineTag = span(cuts[4] + kSep, cuts[5]);
        layout.outputText = span(cuts[5] + kSep, next == seps.cend() ? record.size() : *next);
    }
    layout.laterResults = layout.outputText.from + layout.outputText.length;
    return layout;
}

}  // namespace

std::optional<RecordLayout> recordLayout(QStringView record)
{
    return layOut(record);
}

std::optional<RecordLayout> recordLayout(QByteArrayView utf8Record)
{
    return layOut(utf8Record);
}

std::optional<RecordFields> parseRecord(const QString& record)
{
    const std::optional<RecordLayout> layout = recordLayout(record);
    if (!layout) return std::nullopt;
    const auto text = [&](const RecordLayout::Span& span) {
        return record.sliced(span.from, span.length);
    };
    RecordFields parsed;
    bool ok = false;
    const double time = QStringView(record)
                            .sliced(layout->timeStamp.from, layout->timeStamp.length)
                            .trimmed()
                            .toDouble(&ok);
    parsed.timeStamp = ok && std::isfinite(time) ? time : 0;
    parsed.fromCode = text(layout->fromCode);
    parsed.toCode = text(layout->toCode);
    parsed.inputText = text(layout->inputText);
    parsed.engineTag = text(layout->engineTag);
    parsed.outputText = text(layout->outputText);
    return parsed;
}
