// The main screen's share button; the sheet and its channels live in ShareChannels.
#include "main_view_controller.h"

#include "platform/network/url_opener.h"
#include "share_channels.h"

ShareChannels& MainViewController::sharing()
{
    if (!mSharing)
        mSharing = new ShareChannels(*this, *mServices.urlOpener, *mServices.configuration, this,
                                     this, this);
    return *mSharing;
}

void MainViewController::showShareActionSheet()
{
    sharing().showShareActionSheet();
}
