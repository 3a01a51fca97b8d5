#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "platform/network/http_request.h"

namespace platform {
class Configuration;
}

// The rules of the rating prompt, the feedback prompt and the promotion message, without widgets.

// The feedback prompt shown after a declined rating prompt: fixed texts that do not go through
// the string table. "OK" is its cancel button (index 0) and opens the feedback mail.
inline const QString kFeedbackMessage =
    QStringLiteral("不喜欢我们吗？能否给我们一个反馈信息，我们会根据您的反馈信息来整改");
inline const QString kFeedbackMailButton = QStringLiteral("OK");
inline const QString kFeedbackDeclineButton = QStringLiteral("取消");

// The promotion request's delay after the main screen has loaded.
constexpr int kPromotionDelayMs = 20'000;

// A promotion: the message to show and the store id of the promoted app.
struct PromotionAnswer {
    QString message;
    QString appId;
    friend bool operator==(const PromotionAnswer&, const PromotionAnswer&) = default;
};

// Reads the own server's "Content" header of a promotion reply: percent-escaped UTF-8 that,
// decoded, holds exactly two fields joined by "+=+". Nothing for a missing header, an invalid
// escape or another number of fields. An empty message still brings its id.
std::optional<PromotionAnswer> readPromotionAnswer(const QByteArray& contentHeader);

// GET http://<OwnServerHost>:<PromotionPort>/AAAAAppID; an invalid URL when the host is not set.
platform::HttpRequest buildPromotionRequest(const platform::Configuration& configuration);
