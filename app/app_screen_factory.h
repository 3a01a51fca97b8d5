#pragma once

#include "workspace/screen_factory.h"

// The screens the main screen pushes. The history and mark lists, settings and the daily
// sentences are not built yet, so each maker returns nothing and the buttons open nothing.
class AppScreenFactory final : public ScreenFactory {
public:
    platform::ViewController* makeHistoryList(int type) override;
    platform::ViewController* makeSettings() override;
    platform::ViewController* makeDailySentences() override;
};
