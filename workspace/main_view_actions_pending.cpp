// The main screen's actions of the translation road, dictation, photo translation, the result's
// buttons and sharing. Each is bound to its control already and does nothing yet; each is
// replaced by its own file as that road is built.
#include "main_view_controller.h"

void MainViewController::doTranslatorWithAll() {}

void MainViewController::doCopyToClipboard() {}

void MainViewController::doAddMark() {}

void MainViewController::doPlayTextSound() {}

void MainViewController::doFromSound() {}

void MainViewController::photoTranslate() {}

void MainViewController::showShareActionSheet() {}

void MainViewController::didDismissWithButtonIndex(platform::AlertView* /*alertView*/,
                                                   int /*buttonIndex*/)
{
}
