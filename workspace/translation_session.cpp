/*
 * Runs one translation from engine choice to result. translate picks an engine with the day's
 * Baidu count in mind, and startEngine builds and sends its request, or stops early when a setting
 * is missing or an account would go over plain http. The connection callbacks fill the engine's
 * Reply field, head first and then body. When the reply ends, either takeResult files the history
 * record and schedules resultReady, or fallOverFrom records an EngineFailure and asks the row's
 * fall-over engine. Bing first needs a request URL, taken from a cached record or fetched from the
 * own server through mBingConn1.
 */
#include "translation_session.h"

#include "platform/core/clock.h"
#include "platform/core/configuration.h"
#include "platform/core/console.h"
#include "platform/core/localization.h"
#include "platform/core/run_loop.h"
#include "platform/storage/defaults.h"
#include "rules/app_config.h"
#include "rules/bing_client.h"
#include "rules/engine_table.h"
#include "rules/reply_text.h"
#include "rules/service_url.h"
#include "store/common_action_class.h"

using platform::UrlConnection;

// Compares the connection's reason with the known constants. The too-long reason is matched by
// prefix, so extra text after it still gives ReplyTooLong, and its detail is the byte bound
// instead of the host. Any reason not recognised falls back to NoConnection with the host; a
// connection reset by some host, for example, becomes NoConnection naming that host.
EngineFailure EngineFailure::ofConnectionError(const QString& error, const QUrl& url,
                                               qint64 maxReplyBytes)
{
    const QString host = url.host();
    if (error == UrlConnection::kTimedOut) return {Cause::TimedOut, host};
    if (error == UrlConnection::kHostNotFound) return {Cause::HostNotFound, host};
    if (error == UrlConnection::kConnectionRefused) return {Cause::ConnectionRefused, host};
    if (error.startsWith(UrlConnection::kReplyTooLong))
        return {Cause::ReplyTooLong, QString::number(maxReplyBytes)};
    return {Cause::NoConnection, host};
}

// Picks one localized template per cause and fills %1 with the engine's localized name from its
// table row and %2 with the detail. %3 is filled with the configuration file path only where the
// cause points at a setting. Each template is localized before arg() fills it, so the translated
// text keeps the placeholders.
QString EngineFailure::line(Engine engine, const QString& configFile) const
{
    using platform::localized;
    const QString name = localized(QLatin1String(engineRow(engine).name));
    switch (cause) {
    case Cause::NoConnection:
        return localized(QStringLiteral("%1: the connection to %2 failed. Check the network "
                                        "connection."))
            .arg(name, detail);
    case Cause::HostNotFound:
        return localized(QStringLiteral("%1: the host %2 was not found. Check the network "
                                        "connection."))
            .arg(name, detail);
    case Cause::ConnectionRefused:
        return localized(QStringLiteral("%1: %2 refused the connection.")).arg(name, detail);
    case Cause::TimedOut:
        return localized(QStringLiteral("%1: %2 did not answer in time.")).arg(name, detail);
    case Cause::ReplyTooLong:
        return localized(QStringLiteral("%1: the reply was longer than %2 bytes (the setting "
                                        "MaxReplyBytes)."))
            .arg(name, detail);
    case Cause::Refused:
        return localized(QStringLiteral("%1: the service refused the request.")).arg(name);
    case Cause::NotConfigured:
        return localized(QStringLiteral("%1: the setting %2 is empty. Set it in %3."))
            .arg(name, detail, configFile);
    case Cause::InTheClear:
        return localized(QStringLiteral("%1: the setting %2 would send the account over plain "
                                        "http. Set an https address in %3."))
            .arg(name, detail, configFile);
    }
    // Reached only when cause holds a value outside the listed enumerators; the line is then
    // empty.
    return {};
}

QString failureMessage(const QList<std::pair<Engine, EngineFailure>>& failures,
                       const QString& configFile)
{
    // The headline comes first and each failure follows in the order it was appended, so a
    // translation that asked two engines gives three lines joined by newlines.
    QStringList lines{platform::localized(QStringLiteral("No engine could translate the text."))};
    for (const auto& [engine, failure] : failures) lines << failure.line(engine, configFile);
    return lines.join(QLatin1Char('\n'));
}

TranslationSession::TranslationSession(const AppServices& services, QObject* parent)
    : QObject(parent), mServices(services)
{
    // One Reply per engine table row, made once here. The vector is never grown afterwards, so the
    // pointers and references handed out by replyOf and fieldOf stay valid.
    for (const EngineRow& row : engineTable()) mReplies.emplace_back(row.engine);
}

TranslationSession::~TranslationSession()
{
    // The connections report to this object: none may outlive it still running.
    cancel();
}

void TranslationSession::translate(const TranslationRequest& request)
{
    // The asked list and the failures start empty, so the fall-over bound and the failure message
    // cover only this translation; mToldMissing is kept, so each missing setting reaches the
    // console once per session.
    mRequest = request;
    mAskedEngines.clear();
    mFailures.clear();
    emit progressShown();
    // chooseEngine gets the daily-limit state so it can send a Baidu selection elsewhere; when the
    // decision holds no engine, no request is started here.
    const EngineDecision decision =
        chooseEngine(request.selection, request.from, request.to, checkIfExceedTodayNumber());
    if (decision.unsupported) {
        emit progressEnded();
        emit failed(platform::localized(
            QStringLiteral("Current Tanslator Engine DO NOT support selected languages")));
        return;
    }
    if (decision.baiduWarning) emit baiduLimitWarning();
    if (decision.engine) startEngine(*decision.engine);
}

void TranslationSession::ask(Engine engine, const TranslationRequest& request)
{
    // Unlike translate, this leaves mAskedEngines and mFailures as they are, so the engine joins
    // the current chain and the fall-over still asks no engine twice.
    mRequest = request;
    startEngine(engine);
}

void TranslationSession::cancel()
{
    // Cancels the own-server request and every field's connection; a field whose connection is
    // gone reads null through its QPointer and is skipped.
    if (mBingConn1) mBingConn1->cancel();
    for (Reply& reply : mReplies)
        if (reply.conn) reply.conn->cancel();
}

bool TranslationSession::checkIfExceedTodayNumber() const
{
    // The key comes from today's date on the clock, so each day is counted under a key of its own.
    const QString key = todayNumberKey(mServices.clock->now().date());
    return isBaiduLimitReached(mServices.store->defaults().stringForKey(key));
}

// Linear search over the fields; an engine not in the table is given the first field.
TranslationSession::Reply& TranslationSession::fieldOf(Engine engine)
{
    for (Reply& reply : mReplies)
        if (reply.engine == engine) return reply;
    return mReplies.front();
}

UrlConnection* TranslationSession::startRequest(const platform::HttpRequest& request)
{
    const platform::Configuration& config = *mServices.configuration;
    // Every request gets the configured time-out and reply bound, with this object as its
    // delegate, so all its events come back to the did... methods below.
    return mServices.connections->start(request, this,
                                        config.value(platform::config::RequestTimeoutMs),
                                        config.value(platform::config::MaxReplyBytes));
}

void TranslationSession::startEngine(Engine engine)
{
    // Recorded before any check, so an engine skipped for a missing setting still counts as asked
    // and the fall-over never returns to it.
    mAskedEngines.append(engine);
    const EngineRow& row = engineRow(engine);
    // Without its account an engine cannot be used: nothing is sent and nothing counted.
    if (const QStringList missing = missingSettings(row, *mServices.configuration);
        !missing.isEmpty()) {
        if (!mToldMissing.contains(engine)) {
            mToldMissing.append(engine);
            CONSOLE << row.word << "is not asked:" << missing.join(QStringLiteral(" and "))
                    << (missing.size() == 1 ? "is" : "are") << "not set";
        }
        // Only the first missing setting goes into the failure detail; with two missing, the
        // console names both but the alert names one.
        fallOverFrom(engine, false, {EngineFailure::Cause::NotConfigured, missing.first()});
        return;
    }
    // The row fed from the own server uses a cached record that is still usable at the current
    // second; otherwise it asks the own server first, and that answer starts the request from
    // didReceiveResponse.
    if (row.urlFromOwnServer) {
        const std::optional<platform::Dictionary> record = mServices.store->getBingRecord();
        if (record && isBingRecordUsable(*record, mServices.clock->secondsSince1970()))
            translatorWithBing(record->value(kBingUrlKey).value_or(QString()));
        else
            getBingURLFromOwnServer();
        return;
    }
    // The empty last field is the server URL, which only translatorWithBing fills.
    const EngineRequestInput input{mRequest.text, mRequest.from, mRequest.to,
                                   mServices.clock->secondsSince1970(), QString()};
    const platform::HttpRequest request = row.buildRequest(input, *mServices.configuration);
    // An account goes only over https or to this machine; nothing is sent, nothing counted.
    if (row.accountHostSetting && !platform::mayCarryCredential(request.url)) {
        if (!mToldMissing.contains(engine)) {
            mToldMissing.append(engine);
            CONSOLE << row.word << "is not asked:" << row.accountHostSetting
                    << "is not an https address, and the request carries the account";
        }
        fallOverFrom(engine, false,
                     {EngineFailure::Cause::InTheClear, QLatin1String(row.accountHostSetting)});
        return;
    }
    // A request still running in the field runs on; its events no longer match and are ignored.
    fieldOf(engine).conn = startRequest(request);
    // Reached only after the request has started; the early returns above send nothing and count
    // nothing.
    if (engine == Engine::Baidu) countBaiduRequest();
}

void TranslationSession::getBingURLFromOwnServer()
{
    using namespace app_config;
    const platform::Configuration& config = *mServices.configuration;
    if (config.value(OwnServerHost).trimmed().isEmpty()) {
        // Nothing to ask: no request is sent, and the user is told which setting is missing.
        fallOverFrom(Engine::Bing, false,
                     {EngineFailure::Cause::NotConfigured, QLatin1String(OwnServerHost.name)});
        return;
    }
    platform::HttpRequest request;
    // The host and port settings are joined by a colon and given the fixed path; the answer is
    // read from the response head.
    request.url = serviceUrl(config.value(OwnServerHost) + u':' + config.value(BingUrlPort),
                             QStringLiteral("/AAAAAppID"));
    // This connection sits in no Reply field, so replyOf never matches it: didReceiveResponse and
    // didFailWithError check it separately, and its data and finish events are dropped.
    mBingConn1 = startRequest(request);
}

void TranslationSession::translatorWithBing(const QString& url)
{
    const EngineRequestInput input{mRequest.text, mRequest.from, mRequest.to,
                                   mServices.clock->secondsSince1970(), url};
    // Filed in the Bing field, so the reply goes through the same head, body and finish handling
    // as any other engine's.
    fieldOf(Engine::Bing).conn =
        startRequest(engineRow(Engine::Bing).buildRequest(input, *mServices.configuration));
}

void TranslationSession::countBaiduRequest()
{
    // Every request counts, whatever its reply; the count is made durable at once.
    platform::Defaults& defaults = mServices.store->defaults();
    const QString key = todayNumberKey(mServices.clock->now().date());
    // nextTodayNumber derives the next count from the stored string, which is written back under
    // the same day's key.
    defaults.setString(key, nextTodayNumber(defaults.stringForKey(key)));
    defaults.synchronize();
}

// A connection replaced by a newer request of the same engine no longer matches any field, which
// is how its late events are dropped. The null check matters because a field whose connection is
// gone reads as null and would otherwise match.
TranslationSession::Reply* TranslationSession::replyOf(UrlConnection* connection)
{
    if (!connection) return nullptr;
    for (Reply& reply : mReplies)
        if (reply.conn == connection) return &reply;
    return nullptr;
}

void TranslationSession::didReceiveResponse(UrlConnection* connection,
                                            const platform::UrlResponse& response)
{
    if (Reply* reply = replyOf(connection)) {
        // Only the bytes after the last head count.
        reply->resp.clear();
        // Status and content type are kept for connectionDidFinishLoading, which judges the reply
        // only once the whole body has arrived.
        reply->status = response.statusCode;
        reply->contentType = response.header("Content-Type");
        return;
    }
    if (connection && connection == mBingConn1) {
        // The answer is all in the head; the body is never read.
        connection->cancel();
        if (!response.isSuccess()) {
            // No URL to use, but nothing says the cached one is bad: it stays.
            fallOverFrom(Engine::Bing, false, {EngineFailure::Cause::Refused, {}});
            return;
        }
        // The Content header is read against the current second; a record is stored only when the
        // answer yields one, but its URL is used either way.
        const OwnServerAnswer answer = readOwnServerAnswer(
            QString::fromUtf8(response.header("Content")), mServices.clock->secondsSince1970());
        if (answer.record) mServices.store->setBingRecord(*answer.record);
        translatorWithBing(answer.url);
    }
}

void TranslationSession::didReceiveData(UrlConnection* connection, const QByteArray& data)
{
    if (Reply* reply = replyOf(connection)) reply->resp += data;
}

void TranslationSession::connectionDidFinishLoading(UrlConnection* connection)
{
    Reply* reply = replyOf(connection);
    if (!reply) return;
    std::optional<QString> result;
    // A reply outside 200-299, or in markup, is an error page whatever its body says.
    if (reply->status >= 200 && reply->status <= 299 &&
        !isErrorPage(reply->contentType, reply->resp))
        result = engineRow(reply->engine).readReply(reply->resp);
    // A reply from which readReply yields no text also counts as refused; the true flag drops the
    // cached Bing record when the failed engine is the Bing row.
    if (result)
        takeResult(reply->engine, *result);
    else
        fallOverFrom(reply->engine, true, {EngineFailure::Cause::Refused, {}});
}

void TranslationSession::didFailWithError(UrlConnection* connection, const QString& error)
{
    // A request that ends without a reply counts as an unusable reply: the next engine is asked.
    if (!connection) return;
    // Classified from the connection's own request URL and bound, so the detail names the host
    // that was actually asked.
    const EngineFailure why = EngineFailure::ofConnectionError(error, connection->request().url,
                                                               connection->maxReplyBytes());
    // An engine's failure may drop the cached Bing record, while a failed own-server request
    // leaves it alone; a stale connection matches neither branch and is ignored.
    if (Reply* reply = replyOf(connection))
        fallOverFrom(reply->engine, true, why);
    else if (connection == mBingConn1)
        fallOverFrom(Engine::Bing, false, why);
}

void TranslationSession::takeResult(Engine engine, const QString& result)
{
    emit progressEnded();
    // Written at once into the history under the request's record key; the row's kind tells which
    // part of the record this text fills.
    saveTranslatorResult(mRequest, engineRow(engine).kind, result, HistoryList);
    // Shown on a later pass of the run loop, after the record has been saved.
    const QString shown = result + u' ';
    // The shown text is captured by value, so the later emit carries this call's result.
    mServices.scheduler->schedule(0, this, [this, shown] { emit resultReady(shown); });
}

void TranslationSession::fallOverFrom(Engine engine, bool dropCachedUrl, const EngineFailure& why)
{
    const EngineRow& row = engineRow(engine);
    // Only the row fed from the own server has a cached record, so for any other row the flag
    // changes nothing.
    if (dropCachedUrl && row.urlFromOwnServer) mServices.store->setBingRecord(std::nullopt);
    // Without the language checks and the daily limit. No engine is asked twice for one
    // translation: when the next one has been asked already, no engine could translate the text,
    // and the user is told why each one asked could not.
    mFailures.append({engine, why});
    // Take engines X and Y that fall over to each other. X fails and Y is started; when Y fails, X
    // is already asked, so failed carries the headline, then X's line, then Y's.
    if (mAskedEngines.contains(row.fallOver)) {
        emit progressEnded();
        emit failed(failureMessage(mFailures, mServices.configuration->filePath()));
        return;
    }
    // startEngine may fall over again at once for a missing setting; the asked list bounds this
    // recursion by the number of engines.
    startEngine(row.fallOver);
}

void TranslationSession::saveTranslatorResult(const TranslationRequest& request, ResultKind kind,
                                              const QString& result, RecordListType into)
{
    CommonActionClass& store = *mServices.store;
    std::optional<platform::Dictionary> records;
    // Only the two list types pick a dictionary; any other value leaves records empty, and nothing
    // is written.
    if (into == HistoryList)
        records = store.getHistoryDictionary();
    else if (into == MarkList)
        records = store.getMarkDictionary();
    if (!records) return;

    const QString key = QString::number(request.recordKey);
    const std::optional<QString> old = records->value(key);
    // An existing record is extended with this kind's result unless the kind is ResultAll. A new
    // key, or ResultAll, writes a whole record with the selection, the current time, the pair and
    // the text; a second result for key 12, for example, is appended to the record under 12.
    const QString value =
        old && kind != ResultAll
            ? appendResult(*old, kind, result)
            : composeRecord(request.selection, mServices.clock->secondsSince1970(), request.from,
                            request.to, request.text, kind, result);
    records->insert(key, value);
    // Only history writes emit historyRecordWritten; marks are written without a signal.
    if (into == HistoryList) {
        store.setHistoryDictionary(*records);
        emit historyRecordWritten(request.recordKey);
    } else {
        store.setMarkDictionary(*records);
    }
}
