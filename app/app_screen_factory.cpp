#include "app_screen_factory.h"

platform::ViewController* AppScreenFactory::makeHistoryList(int /*type*/)
{
    return nullptr;
}

platform::ViewController* AppScreenFactory::makeSettings()
{
    return nullptr;
}

platform::ViewController* AppScreenFactory::makeDailySentences()
{
    return nullptr;
}
