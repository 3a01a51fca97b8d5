#pragma once

#include <QAccessible>
#include <QList>
#include <QPointer>

// Qt delivers accessibility events only while assistive technology is active, which a screen
// reader turns on over AT-SPI. QtGui exports that switch only as private API (the headers are
// not installed here), so the two calls it takes are declared as QtGui defines them.
class QPlatformAccessibility {
public:
    void setActive(bool active);
};
class QPlatformIntegration {
public:
    QPlatformAccessibility* accessibility() const;
};
class QGuiApplicationPrivate {
public:
    static QPlatformIntegration* platform_integration;
};

namespace testsupport {

// The accessibility events the app sends while it lives, as a screen reader's bridge gets them;
// assistive technology is on meanwhile.
class AccessibilityEventLog {
public:
    struct Event {
        QAccessible::Event type;
        QPointer<QObject> object;
    };

    AccessibilityEventLog()
    {
        sEvents.clear();
        sPrevious = QAccessible::installUpdateHandler(&AccessibilityEventLog::record);
        setActive(true);
    }
    ~AccessibilityEventLog()
    {
        setActive(false);
        QAccessible::installUpdateHandler(sPrevious);
        sEvents.clear();
    }
    AccessibilityEventLog(const AccessibilityEventLog&) = delete;
    AccessibilityEventLog& operator=(const AccessibilityEventLog&) = delete;

    void clear() { sEvents.clear(); }
    // The objects that events of `type` were about, in order.
    QList<QObject*> about(QAccessible::Event type) const
    {
        QList<QObject*> found;
        for (const Event& e : std::as_const(sEvents))
            if (e.type == type) found << e.object.data();
        return found;
    }

private:
    static void setActive(bool active)
    {
        if (QGuiApplicationPrivate::platform_integration)
            if (QPlatformAccessibility* a =
                    QGuiApplicationPrivate::platform_integration->accessibility())
                a->setActive(active);
    }
    static void record(QAccessibleEvent* event)
    {
        sEvents.append({event->type(), event->object()});
    }

    static inline QList<Event> sEvents;
    static inline QAccessible::UpdateHandler sPrevious = nullptr;
};

}  // namespace testsupport
