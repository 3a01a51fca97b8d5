/*
 * Makes each pushed screen afresh from the services the delegate filled in, reading them at call
 * time. The settings screen gets the store's defaults, the URL opener and the configuration. Every
 * daily-sentences screen shares the factory's one speaker.
 */
#include "app_screen_factory.h"

#include "screens/daily_type_view_controller.h"
#include "screens/history_table_view_controller.h"
#include "screens/setting_view_controller.h"
#include "store/common_action_class.h"

platform::ViewController* AppScreenFactory::makeHistoryList(int type)
{
    return new HistoryTableViewController(*mServices.store, type);
}

platform::ViewController* AppScreenFactory::makeSettings()
{
    return new SettingViewController(mServices.store->defaults(), *mServices.urlOpener,
                                     *mServices.configuration);
}

platform::ViewController* AppScreenFactory::makeDailySentences()
{
    return new DailyTypeViewController(*mServices.store, mSpeaker);
}
