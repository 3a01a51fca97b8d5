/*
 * Checks a notification center that calls each observer's handler for posts whose name matches
 * and, when the observer gave a sender, whose sender matches too. It also checks how removal
 * works, including removal made by an earlier handler during the same post, how a destroyed
 * observer is dropped, and how a second registration by the same observer is handled.
 */
#include <gtest/gtest.h>

#include "platform/core/notification_center.h"

using platform::Notification;
using platform::NotificationCenter;

namespace {

const QString kName = QStringLiteral("Something");

TEST(NotificationCenter, DeliversByNameAndSender)
{
    NotificationCenter center;
    QObject anyObserver, pickyObserver, sender, stranger;
    QStringList heard;
    // A null sender means posts from any sender reach this handler.
    center.addObserver(&anyObserver, kName, nullptr,
                       [&](const Notification& n) { heard << "any:" + n.object->objectName(); });
    center.addObserver(&pickyObserver, kName, &sender,
                       [&](const Notification& n) { heard << "picky:" + n.object->objectName(); });
    sender.setObjectName("sender");
    stranger.setObjectName("stranger");

    center.postNotification(kName, &sender, {{"k", 1}});
    center.postNotification(kName, &stranger);
    center.postNotification(QStringLiteral("Other"), &sender);
    // For one post, handlers run in registration order; "Other" matches no observer.
    EXPECT_EQ(heard, (QStringList{"any:sender", "picky:sender", "any:stranger"}));
}

TEST(NotificationCenter, RemovingAndDestroyingObserversStopsDelivery)
{
    NotificationCenter center;
    int calls = 0;
    QObject kept;
    auto* gone = new QObject;
    center.addObserver(&kept, kName, nullptr, [&](const Notification&) { ++calls; });
    center.addObserver(gone, kName, nullptr, [&](const Notification&) { calls += 100; });
    // Deleted without removeObserver, yet it gets no call: calls ends at 1, not 101.
    delete gone;
    center.postNotification(kName);
    EXPECT_EQ(calls, 1);

    EXPECT_TRUE(center.isObserving(&kept, kName));
    center.removeObserver(&kept);
    EXPECT_FALSE(center.isObserving(&kept, kName));
    center.postNotification(kName);
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, RegisteringTwiceDeliversOnce)
{
    NotificationCenter center;
    QObject observer;
    int first = 0, second = 0;
    center.addObserver(&observer, kName, nullptr, [&](const Notification&) { ++first; });
    // The same observer and name again replace the first handler: first stays 0, second reaches 1.
    center.addObserver(&observer, kName, nullptr, [&](const Notification&) { ++second; });
    center.postNotification(kName);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST(NotificationCenter, AnObserverRemovedByAnEarlierHandlerIsNotCalled)
{
    NotificationCenter center;
    QObject remover, removed;
    int removedCalls = 0;
    // The removal takes effect within the post under way, so the later handler is skipped.
    center.addObserver(&remover, kName, nullptr,
                       [&](const Notification&) { center.removeObserver(&removed); });
    center.addObserver(&removed, kName, nullptr, [&](const Notification&) { ++removedCalls; });
    center.postNotification(kName);
    EXPECT_EQ(removedCalls, 0);
}

}  // namespace
