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
        mDelegate = delegate;
        auto* object = dynamic_cast<QObject*>(delegate);
        mObject = object;
        mIsObject = object != nullptr;
    }
    Delegate* get() const { return mIsObject && mObject.isNull() ? nullptr : mDelegate; }

private:
    Delegate* mDelegate = nullptr;
    QPointer<QObject> mObject;
    bool mIsObject = false;
};

}  // namespace platform
