/*
 * Keeps a flat list of registrations, each with guarded observer and sender pointers, a raw
 * observer key and a unique id. Registering and posting first prune entries whose observer is
 * gone, or whose specific sender is gone. Removal matches on the raw key, so it still works after
 * the observer is destroyed. Posting collects the matching ids first, then calls each handler
 * whose entry still exists.
 */
#include "platform/core/notification_center.h"

namespace platform {

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::prune()
{
    mEntries.removeIf([](const Entry& entry) {
        // An any-sender entry has a null sender by design, so it is dropped only when its observer
        // goes.
        return entry.observer.isNull() || (!entry.anySender && entry.sender.isNull());
    });
}

void NotificationCenter::addObserver(QObject* observer, const QString& name, QObject* sender,
                                     Handler handler)
{
    if (!observer || !handler) return;
    prune();
    for (Entry& entry : mEntries) {
        // Both anySender and sender must match, so registering with nullptr and with a specific
        // sender gives two separate entries.
        if (entry.observerKey == observer && entry.name == name &&
            entry.anySender == (sender == nullptr) && entry.sender == sender) {
            entry.handler = std::move(handler);
            return;
        }
    }
    // Ids only grow from 1, so an id in a posting snapshot never matches a later registration.
    mEntries.append(
        Entry{observer, observer, name, sender, sender == nullptr, std::move(handler), mNextId++});
}

void NotificationCenter::removeObserver(QObject* observer)
{
    mEntries.removeIf([observer](const Entry& entry) { return entry.observerKey == observer; });
}

void NotificationCenter::removeObserver(QObject* observer, const QString& name, QObject* sender)
{
    mEntries.removeIf([&](const Entry& entry) {
        // A nullptr sender removes this observer's entries for every sender, including the
        // any-sender one.
        return entry.observerKey == observer && entry.name == name &&
               (sender == nullptr || entry.sender == sender);
    });
}

bool NotificationCenter::isObserving(QObject* observer, const QString& name) const
{
    return std::any_of(mEntries.cbegin(), mEntries.cend(), [&](const Entry& entry) {
        return entry.observerKey == observer && !entry.observer.isNull() && entry.name == name;
    });
}

void NotificationCenter::postNotification(const QString& name, QObject* sender,
                                          const QVariantMap& userInfo)
{
    prune();
    const Notification notification{name, sender, userInfo};
    // Handlers may add or remove observers: walk a snapshot of the ids and look each one up
    // again, so that an observer removed by an earlier handler is not called.
    QList<quint64> due;
    for (const Entry& entry : std::as_const(mEntries))
        if (entry.name == name && (entry.anySender || entry.sender == sender)) due.append(entry.id);
    for (quint64 id : due) {
        const auto found = std::find_if(mEntries.cbegin(), mEntries.cend(),
                                        [id](const Entry& entry) { return entry.id == id; });
        if (found == mEntries.cend() || found->observer.isNull()) continue;
        const Handler handler = found->handler;  // a copy: the handler may remove its entry
        handler(notification);
    }
}

}  // namespace platform
