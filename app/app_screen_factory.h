#pragma once

#include "rules/app_services.h"
#include "screens/sentence_speaker.h"
#include "workspace/screen_factory.h"

// The screens the main screen pushes, each made afresh over the app's services.
class AppScreenFactory final : public ScreenFactory {
public:
    // `services` is read when a screen is made, so it may be filled in after this is made; it
    // outlives the factory.
    explicit AppScreenFactory(const AppServices& services)
        : mServices(services), mSpeaker(platform::SpeechSynthesizer::sharedInstance())
    {
    }

    platform::ViewController* makeHistoryList(int type) override;
    platform::ViewController* makeSettings() override;
    platform::ViewController* makeDailySentences() override;

private:
    const AppServices& mServices;
    SynthesizerSentenceSpeaker mSpeaker;
};
