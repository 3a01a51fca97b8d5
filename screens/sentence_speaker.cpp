#include "sentence_speaker.h"

#include <QTimer>

CompletingSentenceSpeaker::CompletingSentenceSpeaker(QObject* parent) : QObject(parent) {}

void CompletingSentenceSpeaker::setParameter(const QString& value, const QString& key)
{
    m_parameters.insert(key, value);
}

void CompletingSentenceSpeaker::speak(const QString& /*text*/, int /*code*/)
{
    // The delegate is looked up when the report is delivered: it may have changed, or gone.
    QTimer::singleShot(0, this, [this] {
        if (SentenceSpeakerDelegate* listener = m_delegate.get()) listener->onCompleted(0);
    });
}
