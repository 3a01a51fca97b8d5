/*
 * Parses the promotion reply's Content header into a message and an app id, and builds the
 * promotion request from the configured host and port.
 */
#include "rating_rules.h"

#include <QStringList>

#include "platform/core/configuration.h"
#include "rules/app_config.h"
#include "rules/baidu_client.h"
#include "rules/service_url.h"

std::optional<PromotionAnswer> readPromotionAnswer(const QByteArray& contentHeader)
{
    // A missing header gives nothing; an empty but present header decodes to one field and fails
    // the count below.
    if (contentHeader.isNull()) return std::nullopt;
    const std::optional<QString> decoded = URLDecodedString(QString::fromUtf8(contentHeader));
    if (!decoded) return std::nullopt;
    // "Hello+=+123" gives message "Hello" and id "123", while "a+=+b+=+c" splits into three parts
    // and gives nothing.
    const QStringList parts = decoded->split(QStringLiteral("+=+"));
    if (parts.size() != 2) return std::nullopt;
    return PromotionAnswer{parts.at(0), parts.at(1)};
}

platform::HttpRequest buildPromotionRequest(const platform::Configuration& configuration)
{
    platform::HttpRequest request;
    // Host and port are joined as "host:port", and serviceUrl decides whether the URL comes out
    // valid.
    request.url = serviceUrl(configuration.value(app_config::OwnServerHost) + u':' +
                                 configuration.value(app_config::PromotionPort),
                             QStringLiteral("/AAAAAppID"));
    return request;
}
