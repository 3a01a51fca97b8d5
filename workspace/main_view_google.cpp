// The Google client of the main screen: one form POST per request.
#include "main_view_controller.h"

#include "rules/google_client.h"
#include "platform/configuration.h"
#include "store/common_action_class.h"

void MainViewController::doTranslatorWithGoogle()
{
    m_askedEngines.append(Engine::Google);
    const platform::HttpRequest request =
        buildGoogleRequest(platform::Configuration::standard().value(QStringLiteral("GoogleHost")),
                           sourceText(), store().getFromLanguage(), store().getToLanguage());
    // A request still running in the field runs on; its events no longer match and are ignored.
    mGoogle.conn = startRequest(request);
}
