#include "saving_watch.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>

#include "platform/core/console.h"
#include "platform/core/localization.h"
#include "platform/core/single_instance.h"
#include "platform/storage/defaults.h"
#include "platform/widgets/modal/alert_view.h"
#include "platform/widgets/window.h"

SavingWatch::SavingWatch(platform::Defaults& defaults, platform::Window* window, QObject* parent)
    : QObject(parent), mDefaults(defaults), mWindow(window)
{
    mDefaults.setWriteStateObserver([this](bool writing) { savingChanged(writing); });
    // Told on a later pass: the failing read is in the middle of a screen's drawing.
    mDefaults.setDamageObserver([this] {
        CONSOLE << "Store damaged: records could not be read; the store is checked at the next "
                   "start";
        QTimer::singleShot(0, this, [this] {
            showAlert(QStringLiteral("History damaged"),
                      QStringLiteral("Some saved records could not be read. The history will be "
                                     "checked and what can be read recovered at the next start."));
        });
    });
    if (mWindow) mWindow->installEventFilter(this);
    // A quit asked by the program closes the windows too; only the user's close is held.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
    // A store that keeps nothing from the start is one episode, told now.
    if (mDefaults.status() != platform::Defaults::Status::Ready) {
        mTold = true;
        showAlert(notSavingMessage());
    }
}

SavingWatch::~SavingWatch()
{
    mDefaults.setWriteStateObserver(nullptr);
    mDefaults.setDamageObserver(nullptr);
}

void SavingWatch::savingChanged(bool saving)
{
    if (saving) {
        // The episode is over: a later failure is news again.
        if (mTold) CONSOLE << "Store saving again";
        mTold = false;
        mToldAtQuit = false;
        return;
    }
    if (mTold) return;
    mTold = true;
    // Told on a later pass: the failing write may be in the middle of a screen's work.
    QTimer::singleShot(0, this, [this, message = notSavingMessage()] { showAlert(message); });
}

QString SavingWatch::notSavingMessage() const
{
    // A start refused its data folder (its lock file unusable) was never let near the store.
    const QString refusal = platform::dataFolderRefusal();
    if (mDefaults.status() == platform::Defaults::Status::Unavailable && !refusal.isEmpty()) {
        CONSOLE << "Store not saving: the data folder's lock cannot be taken -" << refusal;
        return platform::localized(
                   QStringLiteral("The lock file cannot be used (%1). So that two copies of "
                                  "Parlance never write the same history, nothing will be kept "
                                  "in this session. Remove or repair the file and start "
                                  "Parlance again."))
            .arg(refusal);
    }
    const bool inUse = mDefaults.status() == platform::Defaults::Status::InUse;
    CONSOLE << "Store not saving:" << (inUse ? "in use by another program" : "cannot be written");
    return inUse ? QStringLiteral(
                       "History and settings are in use by another program. Nothing will "
                       "be kept until it is closed.")
                 : QStringLiteral(
                       "History and settings cannot be written. Nothing will be kept "
                       "until they can.");
}

void SavingWatch::showAlert(const QString& message)
{
    showAlert(QStringLiteral("Not saved"), message);
}

void SavingWatch::showAlert(const QString& title, const QString& message)
{
    (new platform::AlertView(platform::localized(title), platform::localized(message), nullptr,
                             platform::localized(QStringLiteral("OK")), {}, mWindow.data()))
        ->show();
}

bool SavingWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
        mQuitting = true;
        return QObject::eventFilter(watched, event);
    }
    if (watched != mWindow || event->type() != QEvent::Close || mToldAtQuit || mQuitting)
        return QObject::eventFilter(watched, event);
    if (!mDefaults.hasPendingWrites() || mDefaults.synchronize() || !mDefaults.hasPendingWrites())
        return QObject::eventFilter(watched, event);
    // Said once: a second close quits.
    mToldAtQuit = true;
    CONSOLE << "Store not saving: changes that could not be written are lost at quit";
    showAlert(
        QStringLiteral("Some changes could not be written and will be lost when the app "
                       "closes. Close the window again to quit."));
    event->ignore();
    return true;
}
