#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;

#include "weak_delegate.h"

namespace platform {

class AlertView;
class Button;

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
// Life: once shown and dismissed, the alert deletes itself after telling its delegate; hold it
// in a QPointer. An alert that is never shown lives with its QObject parent. A delegate that is a
// QObject and has gone is not called.
class AlertView final : public QObject {
    Q_OBJECT
public:
    AlertView(const QString& title, const QString& message, AlertViewDelegate* delegate,
              const QString& cancelButtonTitle, const QStringList& otherButtonTitles,
              QObject* parent = nullptr);
    ~AlertView() override;

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QString message() const { return m_message; }
    void setMessage(const QString& message);
    AlertViewDelegate* delegate() const;
    void setDelegate(AlertViewDelegate* delegate);

    int numberOfButtons() const { return int(m_buttonTitles.size()); }
    // -1 when there is no cancel button.
    int cancelButtonIndex() const { return m_hasCancel ? 0 : -1; }
    int firstOtherButtonIndex() const;
    QString buttonTitleAtIndex(int index) const;

    void show();
    bool isVisible() const { return m_visible; }
    // Acts as the user tapping the button at `index`: the delegate hears the tap, then the alert
    // is dismissed with that index. Nothing when the alert is not shown or has no such button.
    void tapButton(int index);
    // Takes the alert off the screen as if button `index` had been tapped, without telling the
    // delegate of a tap. Nothing when the alert is not shown.
    void dismissWithClickedButtonIndex(int index, bool animated);

    // The drawn alert while it is shown (its buttons carry their titles as accessible names).
    QWidget* overlay() const { return m_overlay; }
    Button* buttonAtIndex(int index) const;

    // Every alert on screen, oldest first.
    static QList<AlertView*> visibleAlerts();

private:
    void build();
    void updateTexts();

    QString m_title;
    QString m_message;
    QStringList m_buttonTitles;  // by index
    bool m_hasCancel = false;
    WeakDelegate<AlertViewDelegate> m_delegate;
    bool m_visible = false;
    QPointer<QWidget> m_overlay;
    QList<Button*> m_buttons;  // by index, while shown
};

}  // namespace platform
