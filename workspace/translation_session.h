#pragma once

#include <utility>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include "platform/network/url_connection.h"
#include "rules/app_services.h"
#include "rules/engine_choice.h"
#include "rules/translation_record.h"

// One translation as a screen asks for it: a value, so that typed, dictated and photographed
// texts take the same road.
struct TranslationRequest {
    QString text;
    QString from;  // the stored codes, as the app spells them
    QString to;
    qint64 selection = 0;  // the EngineSelection in force; also the record's first field
    qint64 recordKey = 0;  // the translation counter its results are filed under
};

// Why one engine could not translate: a line of what the "Fail" alert tells the user when no
// engine is left.
struct EngineFailure {
    enum class Cause {
        NoConnection,       // the service could not be reached (reset, closed early, ...)
        HostNotFound,       // the service's host name does not resolve
        ConnectionRefused,  // nothing listens at the service's address
        TimedOut,           // no complete reply within the request time-out
        ReplyTooLong,       // the reply was longer than MaxReplyBytes
        Refused,            // a reply that is an error page or holds no translation
        NotConfigured,      // a setting the request needs is empty: nothing was sent
        InTheClear,         // the request would carry an account over plain http: nothing was sent
    };
    Cause cause = Cause::Refused;
    // NotConfigured, InTheClear: the setting's name; HostNotFound, ConnectionRefused, TimedOut,
    // NoConnection: the host asked; ReplyTooLong: the bound in bytes.
    QString detail;

    // The cause of a request to `url` that ended without a reply, from the connection's reason;
    // `maxReplyBytes` is the bound it was given.
    static EngineFailure ofConnectionError(const QString& error, const QUrl& url,
                                           qint64 maxReplyBytes);
    // One line naming `engine` and the cause, in the user's language; `configFile` is where
    // settings live.
    QString line(Engine engine, const QString& configFile) const;
    friend bool operator==(const EngineFailure&, const EngineFailure&) = default;
};

// The text shown under "Fail" when no engine could translate: a first line, then one line per
// engine asked, in the order asked (the chosen engine first).
QString failureMessage(const QList<std::pair<Engine, EngineFailure>>& failures,
                       const QString& configFile);

// The road of one translation without a widget in it: the engine choice, the requests and their
// replies (failure, then status, then body), the bounded fall-over, the day's count of Baidu
// requests and the history record. Whatever a user should see comes out as a signal.
//
// Each engine's request runs in a field of its own: a new request replaces the previous one
// without cancelling it, and events of a connection no longer in a field are ignored, so only
// the latest request of each engine counts. Main thread only.
class TranslationSession final : public QObject, public platform::UrlConnectionDelegate {
    Q_OBJECT
public:
    explicit TranslationSession(const AppServices& services, QObject* parent = nullptr);
    ~TranslationSession() override;
    TranslationSession(const TranslationSession&) = delete;
    TranslationSession& operator=(const TranslationSession&) = delete;

    // A new translation: progress is shown, the engine for the request's selection and pair is
    // chosen and its request started; an unserved pair ends it with "Fail" at once.
    void translate(const TranslationRequest& request);
    // Asks one engine for `request` within the translation in progress, as the fall-over does:
    // no language check, no daily limit, no new progress.
    void ask(Engine engine, const TranslationRequest& request);
    // Cancels every open request of the session; harmless when none is open.
    void cancel();

    // Whether today's Baidu requests have reached the daily limit.
    bool checkIfExceedTodayNumber() const;
    // Files a result of `request` under its record key in the history or the marks; nothing
    // when that dictionary is not stored.
    void saveTranslatorResult(const TranslationRequest& request, ResultKind kind,
                              const QString& result, RecordListType into);

    const TranslationRequest& request() const { return mRequest; }

    void didReceiveResponse(platform::UrlConnection* connection,
                            const platform::UrlResponse& response) override;
    void didReceiveData(platform::UrlConnection* connection, const QByteArray& data) override;
    void connectionDidFinishLoading(platform::UrlConnection* connection) override;
    void didFailWithError(platform::UrlConnection* connection, const QString& error) override;

Q_SIGNALS:
    void progressShown();
    void progressEnded();
    // The translation ended without a result; `message`, in the user's language, says why and
    // goes under the title "Fail".
    void failed(const QString& message);
    // The day's Baidu limit sent a Baidu selection elsewhere; the request goes on.
    void baiduLimitWarning();
    void historyRecordWritten(qint64 key);
    // A result to show, followed by one space. Emitted on a later pass of the run loop than the
    // record's save, so a result is never shown before it is saved.
    void resultReady(const QString& text);

private:
    // One engine's request in flight: its connection, the reply body since the last response
    // head, that head's status and content type.
    struct Reply {
        explicit Reply(Engine e) : engine(e) {}
        Engine engine;
        QPointer<platform::UrlConnection> conn;
        QByteArray resp;
        int status = 0;
        QByteArray contentType;
    };
    Reply* replyOf(platform::UrlConnection* connection);
    Reply& fieldOf(Engine engine);
    platform::UrlConnection* startRequest(const platform::HttpRequest& request);
    void startEngine(Engine engine);
    // Asks the app's own server for the Bing request URL; its answer starts the translation.
    void getBingURLFromOwnServer();
    // Starts the Bing translation request on `url`.
    void translatorWithBing(const QString& url);
    void countBaiduRequest();
    void takeResult(Engine engine, const QString& result);
    // The engine's reply was unusable or its request failed (for `why`): the next engine is
    // asked, unless it has been asked already in this translation. `dropCachedUrl` drops the
    // BingRecord.
    void fallOverFrom(Engine engine, bool dropCachedUrl, const EngineFailure& why);

    AppServices mServices;
    TranslationRequest mRequest;
    QPointer<platform::UrlConnection> mBingConn1;  // the request for the Bing request URL
    std::vector<Reply> mReplies;                   // one per row of the engine table
    // The engines asked in the translation in progress; the fall-over asks none twice.
    QList<Engine> mAskedEngines;
    // Why each engine asked in the translation in progress could not translate, in that order.
    QList<std::pair<Engine, EngineFailure>> mFailures;
    // The engines whose missing settings the console has named already.
    QList<Engine> mToldMissing;
};
