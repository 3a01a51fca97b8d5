// The main screen's share button; the sheet and its channels live in ShareChannels.
#include "main_view_controller.h"

#include "platform/url_opener.h"
#include "share_channels.h"

ShareChannels& MainViewController::sharing()
{
    if (!m_sharing)
        m_sharing = new ShareChannels(*this, platform::UrlOpener::shared(), this, this, this);
    return *m_sharing;
}

void MainViewController::showShareActionSheet()
{
    sharing().showShareActionSheet();
}
