#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/core/weak_delegate.h"
#include "platform/widgets/modal/modal_overlay.h"

namespace platform {

class AlertView;

// What an alert tells the object that asked for it. Both calls come on the main thread.
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    // The user tapped the button at `buttonIndex`; the alert is still on screen.
    virtual void clickedButtonAtIndex(AlertView* /*alertView*/, int /*buttonIndex*/) {}
    // The alert has left the screen, after a tap or `dismissWithClickedButtonIndex`. Arrives on a
    // later pass of the run loop, never inside the call that dismissed it.
    virtual void didDismissWithButtonIndex(AlertView* /*alertView*/, int /*buttonIndex*/) {}
};

// A modal alert drawn over the key window: a dimmed backdrop and a centred card with a title, a
// message and its buttons. Button indexes: the cancel button is 0 when there is one, the other
// buttons follow in order.
//
// Life: see ModalView. A delegate that is a QObject and has gone is not called.
class AlertView final : public ModalView {
    Q_OBJECT
public:
    AlertView(const QString& title, const QString& message, AlertViewDelegate* delegate,
              const QString& cancelButtonTitle, const QStringList& otherButtonTitles,
              QObject* parent = nullptr);
    ~AlertView() override;

    QString title() const { return mTitle; }
    void setTitle(const QString& title);
    QString message() const { return mMessage; }
    void setMessage(const QString& message);
    AlertViewDelegate* delegate() const;
    void setDelegate(AlertViewDelegate* delegate);

    int firstOtherButtonIndex() const;

    void show();

    // Every alert on screen, oldest first.
    static QList<AlertView*> visibleAlerts();

protected:
    void buildContent(detail::ModalOverlay* overlay) override;
    void clicked(int index) override;
    // The delegate hears of it on a later pass of the run loop, then the alert goes.
    void dismissed(int index) override;

private:
    void updateTexts();

    QString mTitle;
    QString mMessage;
    WeakDelegate<AlertViewDelegate> mDelegate;
};

}  // namespace platform
