/*
 * Holds one row per engine that joins its selection value, result kind, labels, code list, request
 * builder, reply reader and settings check, so the dispatch looks an engine up instead of
 * switching on it. The builders adapt the shared EngineRequestInput to each client. Google and
 * Baidu read their hosts and credentials from the configuration, while Bing uses the URL the own
 * server handed out. Each lookup scans the three rows in order and takes the first match.
 */
#include "engine_table.h"

#include "app_config.h"
#include "baidu_client.h"
#include "bing_client.h"
#include "google_client.h"
#include "language_tables.h"
#include "platform/core/configuration.h"

namespace {

platform::HttpRequest googleRequest(const EngineRequestInput& input,
                                    const platform::Configuration& configuration)
{
    return buildGoogleRequest(configuration.value(app_config::GoogleHost), input.text, input.from,
                              input.to);
}

platform::HttpRequest bingRequest(const EngineRequestInput& input,
                                  const platform::Configuration& /*configuration*/)
{
    return buildBingRequest(input.serviceUrl, input.text, input.from, input.to);
}

platform::HttpRequest baiduRequest(const EngineRequestInput& input,
                                   const platform::Configuration& configuration)
{
    using namespace app_config;
    return buildBaiduRequest(configuration.value(BaiduHost), configuration.value(BaiduAppId),
                             configuration.value(BaiduSecretKey), input.text, input.from, input.to,
                             static_cast<qint64>(input.now));
}

// An account without its id or its key would still be sent the user's text, signed with nothing.
QStringList baiduMissingSettings(const platform::Configuration& configuration)
{
    using namespace app_config;
    QStringList missing;
    for (const auto& key : {BaiduAppId, BaiduSecretKey})
        if (configuration.value(key).trimmed().isEmpty()) missing.append(QLatin1String(key.name));
    return missing;
}

}  // namespace

QStringList missingSettings(const EngineRow& row, const platform::Configuration& configuration)
{
    return row.missingSettings ? row.missingSettings(configuration) : QStringList();
}

const std::array<EngineRow, 3>& engineTable()
{
    static const std::array<EngineRow, 3> rows{{
        {Engine::Google, EngineGoogle, ResultGoogle, "[Google]", "google", &googleCodes,
         &googleRequest, &readGoogleReply, Engine::Baidu, false, nullptr, nullptr, "Google"},
        {Engine::Bing, EngineBing, ResultBing, "[Bing]", "bing", &bingCodes, &bingRequest,
         &readBingReply, Engine::Google, true, nullptr, nullptr, "Bing"},
        {Engine::Baidu, EngineBaidu, ResultBaidu, "[Baidu]", "baidu", &baiduCodes, &baiduRequest,
         &readBaiduReply, Engine::Google, false, &baiduMissingSettings, app_config::BaiduHost.name,
         "Baidu"},
    }};
    return rows;
}

const EngineRow& engineRow(Engine engine)
{
    for (const EngineRow& row : engineTable())
        if (row.engine == engine) return row;
    // An engine that matches no row falls back to the first row, the Google one.
    return engineTable().front();
}

const EngineRow* engineRowForSelection(qint64 selection)
{
    for (const EngineRow& row : engineTable())
        if (row.selection == selection) return &row;
    // The ordered selections 4-6, and any other value without a row, give null.
    return nullptr;
}

const EngineRow* engineRowForKind(ResultKind kind)
{
    for (const EngineRow& row : engineTable())
        if (row.kind == kind) return &row;
    return nullptr;
}
