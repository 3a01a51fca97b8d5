#pragma once

#include <QObject>
#include <QPointer>

namespace platform {

// A view's delegate, held weakly: when the delegate is a QObject that has been destroyed, the
// view finds no delegate instead of a dangling one. A delegate that is not a QObject must
// outlive the view or be replaced first.
template <typename Delegate>
class WeakDelegate {
public:
    void set(Delegate* delegate)
    {
        m_delegate = delegate;
        auto* object = dynamic_cast<QObject*>(delegate);
        m_object = object;
        m_isObject = object != nullptr;
    }
    Delegate* get() const { return m_isObject && m_object.isNull() ? nullptr : m_delegate; }

private:
    Delegate* m_delegate = nullptr;
    QPointer<QObject> m_object;
    bool m_isObject = false;
};

}  // namespace platform
