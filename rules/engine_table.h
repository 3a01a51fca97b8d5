#pragma once

#include <array>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "engine_choice.h"
#include "platform/network/http_request.h"
#include "translation_record.h"

namespace platform {
class Configuration;
}  // namespace platform

// The one table of translation engines: everything that differs between two engines is a column
// of its row, so that a further engine is one more row and nothing else numbers the engines.

// What an engine's request is built from.
struct EngineRequestInput {
    QString text;
    QString from;
    QString to;
    // Seconds since 1970 at the start of the request (Baidu's salt).
    double now = 0;
    // The request URL handed out by the app's own server, for an engine that takes one.
    QString serviceUrl;
};

struct EngineRow {
    Engine engine;
    // The engine switch's value that asks this engine alone.
    EngineSelection selection;
    // Which result a reply of this engine is filed as, and its record texts.
    ResultKind kind;
    const char* tag;   // the record's engine tag, "[Google]"
    const char* word;  // the word before a later result appended to a record, "google"
    // The codes the engine serves.
    const QStringList& (*codes)();
    platform::HttpRequest (*buildRequest)(const EngineRequestInput& input,
                                          const platform::Configuration& configuration);
    // The translation in a reply body, or nothing when the reply is unusable.
    std::optional<QString> (*readReply)(const QByteArray& body);
    // The engine asked next when this one's reply is unusable.
    Engine fallOver;
    // The request URL comes from the app's own server and is cached as the BingRecord; an
    // unusable reply drops the cache.
    bool urlFromOwnServer;
    // The settings the engine cannot work without that are not set, by name; empty when it can
    // be asked. Null for an engine that needs no setting of its own.
    QStringList (*missingSettings)(const platform::Configuration& configuration);
    // For an engine whose request carries its account: the setting that names the host the
    // request goes to. Null for an engine that sends no account.
    const char* accountHostSetting;
    // The engine's name as the user reads it, "Google" (a key of the string table).
    const char* name;
};

// The settings `row`'s engine lacks; empty when it can be asked.
QStringList missingSettings(const EngineRow& row, const platform::Configuration& configuration);

// The engines in the order of the main screen's engine switch.
const std::array<EngineRow, 3>& engineTable();
const EngineRow& engineRow(Engine engine);
// The row that `selection` asks alone, or nullptr for the ordered and unknown selections.
const EngineRow* engineRowForSelection(qint64 selection);
// The row whose replies are filed as `kind`, or nullptr (ResultAll and unknown kinds).
const EngineRow* engineRowForKind(ResultKind kind);
