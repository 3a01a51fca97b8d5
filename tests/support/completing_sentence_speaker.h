#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include "platform/core/weak_delegate.h"
#include "screens/sentence_speaker.h"

namespace testsupport {

// Stands in for the synthesiser: it speaks nothing, and reports each request as completed
// without error, from the run loop, as a synthesiser would.
class CompletingSentenceSpeaker final : public QObject, public SentenceSpeaker {
public:
    explicit CompletingSentenceSpeaker(QObject* parent = nullptr) : QObject(parent) {}

    void setDelegate(SentenceSpeakerDelegate* delegate) override { mDelegate.set(delegate); }
    SentenceSpeakerDelegate* delegate() const override { return mDelegate.get(); }
    void setParameter(const QString& value, const QString& key) override
    {
        mParameters.insert(key, value);
    }
    QString parameter(const QString& key) const { return mParameters.value(key); }
    void speak(const QString& /*text*/, int /*code*/) override
    {
        // The delegate is looked up when the report is delivered: it may have changed, or gone.
        QTimer::singleShot(0, this, [this] {
            if (SentenceSpeakerDelegate* listener = mDelegate.get()) listener->onCompleted(0);
        });
    }

private:
    platform::WeakDelegate<SentenceSpeakerDelegate> mDelegate;
    QHash<QString, QString> mParameters;
};

}  // namespace testsupport
