#pragma once

#include <functional>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

namespace platform {

// Posted by a text view that brings up the keyboard, just before it shows.
inline const QString kKeyboardWillShowNotification =
    QStringLiteral("UIKeyboardWillShowNotification");

struct Notification {
    QString name;
    QObject* object = nullptr;  // the sender, may be nullptr
    QVariantMap userInfo;
};

// Named notifications from any object to every observer registered for them. Observers are
// kept by their context object: a destroyed observer is dropped without being told anything.
// Posting is synchronous: every handler has run when `postNotification` returns. Main thread
// only.
class NotificationCenter final {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // Calls `handler` for every notification `name` posted by `sender` (nullptr: by anyone).
    // Registering the same observer, name and sender again replaces the handler.
    void addObserver(QObject* observer, const QString& name, QObject* sender, Handler handler);
    // Forgets every registration of `observer`.
    void removeObserver(QObject* observer);
    // Forgets the registrations of `observer` for `name` (and `sender`, unless nullptr).
    void removeObserver(QObject* observer, const QString& name, QObject* sender = nullptr);
    bool isObserving(QObject* observer, const QString& name) const;

    void postNotification(const QString& name, QObject* sender = nullptr,
                          const QVariantMap& userInfo = {});

private:
    struct Entry {
        QPointer<QObject> observer;
        QObject* observerKey = nullptr;  // identity, still comparable after the observer is gone
        QString name;
        QPointer<QObject> sender;
        bool anySender = true;
        Handler handler;
        quint64 id = 0;
    };
    void prune();

    QList<Entry> mEntries;
    quint64 mNextId = 1;
};

}  // namespace platform
