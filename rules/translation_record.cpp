#include "translation_record.h"

#include <cmath>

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

std::optional<RecordFields> parseRecord(const QString& record)
{
    const QStringList fields = record.split(kRecordSeparator, Qt::KeepEmptyParts);
    if (fields.size() < 7) return std::nullopt;
    RecordFields parsed;
    bool ok = false;
    const double time = fields.at(1).trimmed().toDouble(&ok);
    parsed.timeStamp = ok && std::isfinite(time) ? time : 0;
    parsed.fromCode = fields.at(2);
    parsed.toCode = fields.at(3);
    parsed.inputText = fields.at(4);
    parsed.engineTag = fields.at(5);
    parsed.outputText = fields.at(6);
    return parsed;
}
