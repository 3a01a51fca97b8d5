#pragma once

namespace platform {
class ViewController;
}  // namespace platform

// Makes the screens the main screen pushes; `app/` provides it, so that the main screen links no
// other screen.
class ScreenFactory {
public:
    virtual ~ScreenFactory() = default;
    // Each returns a new screen for the main screen to push; nullptr when not built yet.
    virtual platform::ViewController* makeHistoryList(int type) = 0;  // 0 history, 1 marks
    virtual platform::ViewController* makeSettings() = 0;
    virtual platform::ViewController* makeDailySentences() = 0;
};
