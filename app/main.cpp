/*
 * Runs the platform's application main with a function that makes the AppDelegate.
 */
#include "app/app_delegate.h"
#include "platform/widgets/application.h"

int main(int argc, char** argv)
{
    return platform::applicationMain(argc, argv, [] { return std::make_unique<AppDelegate>(); });
}
