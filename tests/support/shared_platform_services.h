#pragma once

#include "platform/core/notification_center.h"
#include "platform/media/speech_synthesizer.h"
#include "platform/widgets/pasteboard.h"
#include "rules/app_services.h"

namespace testsupport {

// `services` with the process's own pasteboard, notification centre and speech synthesiser, as
// the app hands them to its screens.
inline AppServices withSharedPlatformServices(AppServices services)
{
    services.pasteboard = &platform::Pasteboard::general();
    services.notifications = &platform::NotificationCenter::defaultCenter();
    services.synthesizer = &platform::SpeechSynthesizer::sharedInstance();
    return services;
}

}  // namespace testsupport
