#include "app_services.h"

#include "platform/run_loop.h"
#include "platform/url_connection.h"

platform::UrlConnection* NetworkConnectionFactory::start(const platform::HttpRequest& request,
                                                         platform::UrlConnectionDelegate* delegate,
                                                         int timeoutMs, qint64 maxReplyBytes)
{
    return platform::UrlConnection::start(request, delegate, timeoutMs, maxReplyBytes);
}

void RunLoopScheduler::post(QObject* context, std::function<void()> fn)
{
    platform::runloop::postToMainThread(context, std::move(fn));
}

void RunLoopScheduler::after(int milliseconds, QObject* context, std::function<void()> fn)
{
    platform::runloop::performAfterDelay(milliseconds, context, std::move(fn));
}
