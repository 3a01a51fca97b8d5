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

bool hasAt(QStringView record, qsizetype at, QLatin1StringView ascii)
{
    return record.size() - at >= ascii.size() && record.sliced(at, ascii.size()) == ascii;
}

bool hasAt(QByteArrayView record, qsizetype at, QLatin1StringView ascii)
{
    return record.size() - at >= ascii.size() &&
           std::memcmp(record.data() + at, ascii.data(), size_t(ascii.size())) == 0;
}

char16_t charAt(QStringView record, qsizetype at)
{
    return record[at].unicode();
}

char16_t charAt(QByteArrayView record, qsizetype at)
{
    return char16_t(static_cast<unsigned char>(record[at]));
}

// What no user text decides: the engine tags and the words of later results, each of which
// stands between two separators.
struct Anchors {
    static constexpr size_t kEngines = std::tuple_size_v<std::decay_t<decltype(engineTable())>>;
    std::array<QLatin1StringView, kEngines + 1> tags;  // the last one "[All]"
    std::array<QLatin1StringView, kEngines> words;
};

const Anchors& recordAnchors()
{
    static const Anchors anchors = [] {
        Anchors made;
        const auto& rows = engineTable();
        for (size_t i = 0; i < rows.size(); ++i) {
            made.tags[i] = QLatin1StringView(rows[i].tag);
            made.words[i] = QLatin1StringView(rows[i].word);
        }
        made.tags.back() = QLatin1StringView("[All]");
        return made;
    }();
    return anchors;
}

// The length of "+=+<anchor>+=+" at `at` (where a separator starts) for one of `anchors`, or 0.
template <typename View, size_t N>
qsizetype anchorAt(View record, qsizetype at, const std::array<QLatin1StringView, N>& anchors)
{
    constexpr qsizetype kSep = 3;
    for (const QLatin1StringView anchor : anchors) {
        if (hasAt(record, at + kSep, anchor) &&
            hasAt(record, at + kSep + anchor.size(), QLatin1StringView("+=+")))
            return kSep + anchor.size() + kSep;
    }
    return 0;
}

// The one reading of a record (see `RecordLayout`), for text and for UTF-8 alike.
template <typename View>
std::optional<RecordLayout> layOut(View record)
{
    constexpr qsizetype kSep = 3;  // "+=+"
    const Anchors& anchors = recordAnchors();
    // Every place a separator could start, overlapping ones too ("+=+=+" holds two).
    QVarLengthArray<qsizetype, 16> seps;
    // The separators a left-to-right split cuts at; the first six are all the reading needs.
    QVarLengthArray<qsizetype, 6> cuts;
    // Where a tag between separators starts ("+=+[Google]+=+"), after field 3, and its length.
    QVarLengthArray<std::pair<qsizetype, qsizetype>, 2> tagsAt;
    // Where a later result's "+=+word+=+" starts.
    QVarLengthArray<qsizetype, 4> laterAt;
    for (qsizetype at = nextSeparator(record, 0); at >= 0; at = nextSeparator(record, at + 1)) {
        seps.append(at);
        if (cuts.size() < 6 && (cuts.isEmpty() || at >= cuts.back() + kSep)) cuts.append(at);
        if (cuts.size() < 4 || at < cuts[3] + kSep || at + kSep >= record.size()) continue;
        // Tags begin with "[", engine words with a lower-case letter: most fields are neither.
        const char16_t first = charAt(record, at + kSep);
        if (first == u'[') {
            if (const qsizetype length = anchorAt(record, at, anchors.tags))
                tagsAt.append({at, length});
        } else if (first >= u'a' && first <= u'z') {
            if (anchorAt(record, at, anchors.words)) laterAt.append(at);
        }
    }
    if (cuts.size() < 6) return std::nullopt;  // fewer than seven fields

    const qsizetype sourceFrom = cuts[3] + kSep;
    // The separators that lie wholly inside [from, to).
    const auto separatorsIn = [&](qsizetype from, qsizetype to) {
        const auto begin = std::lower_bound(seps.cbegin(), seps.cend(), from);
        const auto end = std::upper_bound(begin, seps.cend(), to - kSep);
        return qsizetype(end - begin);
    };
    qsizetype tagAt = -1;
    qsizetype tagLength = 0;
    qsizetype resultEnd = 0;
    qsizetype bestGap = 0;
    for (const auto& [at, length] : tagsAt) {
        const qsizetype resultFrom = at + length;
        qsizetype end = record.size();
        if (!hasAt(record, at + kSep, anchors.tags.back())) {
            const auto later = std::lower_bound(laterAt.cbegin(), laterAt.cend(), resultFrom);
            if (later != laterAt.cend()) end = *later;
        }
        // One tag, the common case, needs no weighing.
        const qsizetype gap =
            tagsAt.size() == 1
                ? 0
                : std::abs(separatorsIn(sourceFrom, at) - separatorsIn(resultFrom, end));
        // Of equal gaps the later tag: the longer source.
        if (tagAt < 0 || gap <= bestGap) {
            tagAt = at;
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
