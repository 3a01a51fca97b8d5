// The main screen's actions of dictation, the play button and sharing. Each
// is bound to its control already and does nothing yet; each is replaced by its own file as its
// road is built.
#include "main_view_controller.h"

void MainViewController::doPlayTextSound() {}

void MainViewController::doFromSound() {}

void MainViewController::showShareActionSheet() {}
