#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>

class QWidget;

#include "weak_delegate.h"

namespace platform {

class ActionSheet;
class Button;

// What an action sheet tells the object that asked for it, on the main thread.
class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    // The user tapped the button at `buttonIndex`; the sheet goes away right after.
    virtual void clickedButtonAtIndex(ActionSheet* actionSheet, int buttonIndex) = 0;
};

// A modal sheet of choices rising from the foot of a window over a dimmed backdrop. Button
// indexes: the other buttons first (0, 1, 2, ...), the cancel button last.
//
// Life: once shown and dismissed, the sheet deletes itself on a later pass of the run loop; hold
// it in a QPointer. A sheet that is never shown lives with its QObject parent. A delegate that is
// a QObject and has gone is not called.
class ActionSheet final : public QObject {
    Q_OBJECT
public:
    ActionSheet(const QString& title, ActionSheetDelegate* delegate,
                const QString& cancelButtonTitle, const QStringList& otherButtonTitles,
                QObject* parent = nullptr);
    ~ActionSheet() override;

    QString title() const { return m_title; }
    ActionSheetDelegate* delegate() const;

    int numberOfButtons() const { return int(m_buttonTitles.size()); }
    // -1 when there is no cancel button.
    int cancelButtonIndex() const;
    QString buttonTitleAtIndex(int index) const;

    // Shows the sheet over the window of `view`. On the desktop every sheet rises from the foot
    // of that window; `rect` (in `view`'s coordinates) is kept for what asked for it.
    void showFromRect(const QRectF& rect, QWidget* view, bool animated);
    void showInView(QWidget* view);
    QRectF presentedFromRect() const { return m_fromRect; }

    bool isVisible() const { return m_visible; }
    // Acts as the user tapping the button at `index`: the delegate hears the tap and the sheet
    // goes away. Nothing when the sheet is not shown or has no such button.
    void tapButton(int index);
    void dismissWithClickedButtonIndex(int index, bool animated);

    QWidget* overlay() const { return m_overlay; }
    Button* buttonAtIndex(int index) const;

    // Every sheet on screen, oldest first.
    static QList<ActionSheet*> visibleSheets();

private:
    void build(QWidget* host);

    QString m_title;
    QStringList m_buttonTitles;  // by index
    bool m_hasCancel = false;
    WeakDelegate<ActionSheetDelegate> m_delegate;
    bool m_visible = false;
    QRectF m_fromRect;
    QPointer<QWidget> m_overlay;
    QList<Button*> m_buttons;
};

}  // namespace platform
