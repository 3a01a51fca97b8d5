// The frame every HTTP exchange of the main screen shares: one connection field per kind of
// request, one reply buffer per engine, the success path, the bounded fall-over between engines,
// and the cancel-all when an alert of the screen goes away.
#include "main_view_controller.h"

#include "baidu_client.h"
#include "bing_client.h"
#include "google_client.h"
#include "photo_translation.h"
#include "platform/configuration.h"
#include "platform/localization.h"
#include "platform/run_loop.h"
#include "store/common_action_class.h"
#include "translation_record.h"

using platform::localized;
using platform::UrlConnection;

UrlConnection* MainViewController::startRequest(const platform::HttpRequest& request)
{
    const int timeout = platform::Configuration::standard().intValue(
        QStringLiteral("RequestTimeoutMs"), UrlConnection::kDefaultTimeoutMs);
    return UrlConnection::start(request, this, timeout);
}

MainViewController::Reply* MainViewController::replyOf(UrlConnection* connection)
{
    if (!connection) return nullptr;
    for (Reply* reply : {&mBaidu, &mBing, &mGoogle})
        if (reply->conn == connection) return reply;
    return nullptr;
}

void MainViewController::didReceiveResponse(UrlConnection* connection,
                                            const platform::UrlResponse& response)
{
    if (Reply* reply = replyOf(connection)) {
        // Only the bytes after the last head count.
        reply->resp.clear();
        reply->status = response.statusCode;
        return;
    }
    if (connection && connection == mBingConn1) {
        connection->cancel();
        if (!response.isSuccess()) {
            fallOverFrom(Engine::Bing);
            return;
        }
        readBingUrlAnswer(QString::fromUtf8(response.header("Content")));
    }
}

void MainViewController::didReceiveData(UrlConnection* connection, const QByteArray& data)
{
    if (Reply* reply = replyOf(connection)) reply->resp += data;
}

void MainViewController::connectionDidFinishLoading(UrlConnection* connection)
{
    Reply* reply = replyOf(connection);
    if (!reply) return;
    std::optional<QString> result;
    // A reply outside 200-299 is an error page, whatever its body says.
    if (reply->status >= 200 && reply->status <= 299) {
        switch (reply->engine) {
        case Engine::Baidu: result = readBaiduReply(reply->resp); break;
        case Engine::Bing: result = readBingReply(reply->resp); break;
        case Engine::Google: result = readGoogleReply(reply->resp); break;
        }
    }
    if (result)
        takeResult(reply->engine, *result);
    else
        fallOverFrom(reply->engine);
}

void MainViewController::didFailWithError(UrlConnection* connection, const QString& /*error*/)
{
    // A request that ends without a reply counts as an unusable reply: the next engine is asked.
    if (Reply* reply = replyOf(connection))
        fallOverFrom(reply->engine);
    else if (connection && connection == mBingConn1)
        fallOverFrom(Engine::Bing);
}

void MainViewController::takeResult(Engine engine, const QString& result)
{
    removeProgressView();
    const ResultKind kind = engine == Engine::Baidu ? ResultBaidu
                            : engine == Engine::Bing ? ResultBing
                                                     : ResultGoogle;
    saveTranslatorResult(kind, result, HistoryList);
    // Shown on a later pass of the run loop, after the record has been saved.
    const QString shown = result + u' ';
    platform::runloop::postToMainThread(this, [this, shown] { updateResult(shown); });
}

void MainViewController::fallOverFrom(Engine failed)
{
    if (failed == Engine::Bing) store().setBingRecord(std::nullopt);
    // Baidu and Bing fall over to Google, Google to Baidu, without the language checks and the
    // daily limit. No engine is asked twice for one translation: when the next one has been
    // asked already, no engine could translate the text.
    const Engine next = failed == Engine::Google ? Engine::Baidu : Engine::Google;
    if (m_askedEngines.contains(next)) {
        removeProgressView();
        showNotice(localized(QStringLiteral("Fail")),
                   localized(QStringLiteral("No engine could translate the text.")));
        return;
    }
    startEngine(next);
}

void MainViewController::updateResult(const QString& text)
{
    mOutputView->setText(combineShownResults(mOutputView->text(), text));
    if (mPhoto) mPhoto->showTranslation(mOutputView->text());
}

void MainViewController::cancelAllRequests()
{
    for (QPointer<UrlConnection>* field :
         {&mBaidu.conn, &mOtherConn, &mBingConn1, &mBing.conn,
          &mGoogle.conn}) {
        if (*field) (*field)->cancel();
    }
}

void MainViewController::didDismissWithButtonIndex(platform::AlertView* /*alertView*/,
                                                   int /*buttonIndex*/)
{
    // Whichever alert of this screen went away, no request of it goes on.
    cancelAllRequests();
}
