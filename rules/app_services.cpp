/*
 * Gives the app's connection factory its behaviour: each start call passes the request, delegate,
 * deadline and reply cap unchanged to platform::UrlConnection::start.
 */
#include "app_services.h"

#include "platform/network/url_connection.h"

platform::UrlConnection* NetworkConnectionFactory::start(const platform::HttpRequest& request,
                                                         platform::UrlConnectionDelegate* delegate,
                                                         int timeoutMs, qint64 maxReplyBytes)
{
    return platform::UrlConnection::start(request, delegate, timeoutMs, maxReplyBytes);
}
