#pragma once

#include <array>
#include <optional>

#include <QString>

#include "platform/widgets/modal/social_composer.h"

// The rules of the share sheet, without widgets.

// The sheet's channels in the order of its buttons (the cancel button comes after them).
struct ShareChannel {
    QString titleKey;                                // string-table key of the button
    std::optional<platform::SocialService> service;  // none: MMS
    QString loginHintKey;                            // string-table key of the "Fail" message
};
const std::array<ShareChannel, 5>& shareChannels();

inline const QString kShareSheetTitle = QStringLiteral("Share With");
// The recommendation sentences: the social services' and the text message's are two keys, which
// the string table may translate differently.
inline const QString kSocialSentenceKey = QStringLiteral("Try the great app to do Translator");
inline const QString kMmsSentenceKey = QStringLiteral("Try the great APP to do Translator");
inline const QString kMmsAlertTitle = QStringLiteral("Want To Send Message?");
inline const QString kMmsAlertMessage = QStringLiteral(
    "Contents have been copied into clipboard. You can open Message app and PASTE them to text "
    "inputbox to send them");
inline const QString kOpenMessageAppButton = QStringLiteral("Open Message App");

// "<sentence>: <app name>", both through the string table.
QString recommendationText(const QString& sentenceKey);
