#include "main_view_controller.h"

#include "store/common_action_class.h"

MainViewController::MainViewController(QObject* parent) : platform::ViewController(parent) {}

void MainViewController::viewDidLoad()
{
    // The main screen is the store's first caller: the store comes into being here.
    CommonActionClass::shareCommonActionClass();
}
