#pragma once

#include <memory>

#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "platform/core/device.h"
#include "platform/widgets/picker_view.h"

class CommonActionClass;
namespace platform {
class ModalKeyboard;
}
class QLabel;

// How a language code is shown: its name from the string table (the code itself when the table
// has none) and its flag picture "<code>.png" (none when the bundle has no such picture).
QString languageDisplayName(const QString& code);
QPixmap flagImage(const QString& code);

// The language-pair picker: a panel loaded from the layout file "LanguageSettingView" (phone) or
// "LanguageSettingView-iPad" (tablet) that slides in at the foot of the main screen with two
// wheels, the source language (all codes) and the target language (the targets the chosen source
// allows). "Done" stores the pair and reports it by `pairChosen`; "Cancel" stores nothing.
//
// The panel is its picker's data source and delegate. Turning the wheels changes nothing stored.
class LanguageSettingView final : public QWidget,
                                  public platform::PickerViewDataSource,
                                  public platform::PickerViewDelegate {
    Q_OBJECT
public:
    // Only the layout loader makes panels this way; screens use `initWithTitle`.
    explicit LanguageSettingView(QWidget* parent = nullptr);
    ~LanguageSettingView() override;
    LanguageSettingView(const LanguageSettingView&) = delete;
    LanguageSettingView& operator=(const LanguageSettingView&) = delete;

    // A new panel from the layout file of `device`'s idiom, its rows as wide as the device,
    // showing `title`, with its tables built from the pair in `store`; nullptr when the layout
    // yields no panel. The panel has no parent until shown; whoever keeps it owns it (see
    // `release`).
    static LanguageSettingView* initWithTitle(const QString& title, QObject* delegate,
                                              CommonActionClass& store,
                                              const platform::DeviceProfile& device);
    // "LanguageSettingView-iPad" for a tablet, else "LanguageSettingView".
    static QString layoutNameFor(platform::Idiom idiom);

    QObject* delegate() const { return mDelegate; }
    void setDelegate(QObject* delegate) { mDelegate = delegate; }
    QLabel* titleLabel() const { return mTitleLabel; }
    platform::PickerView* locatePicker() const { return mLocatePicker; }
    const QMap<QString, QStringList>& typeDict() const { return mTypeDict; }
    const QStringList& leftArray() const { return mLeftArray; }
    const QStringList& rightArray() const { return mRightArray; }
    qint64 leftSelected() const { return mLeftSelected; }
    qint64 rightSelected() const { return mRightSelected; }

    // Slides the panel in at the foot of `view` (a push from the top) and turns the wheels to the
    // stored pair. A stored code that the wheel does not hold shows its first row. Until it
    // hides, the panel holds the keyboard (focus on the source wheel, Tab and Shift+Tab among
    // its wheels and buttons, Escape cancels, Enter is "Done"); the mouse still reaches the
    // screen around it.
    void showInView(QWidget* view);
    // Slides the panel out (a push from the bottom) and takes it off its parent 0.3 s later.
    // Nothing for a panel that is not shown.
    void hideLangView();
    // Hides the panel, stores the pair the wheels show and reports it by `pairChosen`.
    void saveAndHideView();
    // Whether the panel is on screen (not hiding or hidden).
    bool isShown() const;

    // Gives the panel up: deleted at once when it is off screen, else as soon as hiding has
    // taken it off its parent.
    void release();

    int numberOfComponentsInPickerView(platform::PickerView* pickerView) override;
    int numberOfRowsInComponent(platform::PickerView* pickerView, int component) override;
    QWidget* viewForRow(platform::PickerView* pickerView, int row, int component,
                        QWidget* reusingView) override;
    void didSelectRow(platform::PickerView* pickerView, int row, int component) override;

Q_SIGNALS:
    // The pair confirmed with "Done", after it has been stored.
    void pairChosen(const QString& from, const QString& to);

public Q_SLOTS:
    // The actions of the layout's two buttons.
    void cancel();
    void locate();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildTables();
    // Tells assistive technology the pair the wheels show: the panel's description and each
    // wheel's.
    void describeChoice();
    void removeFromSuperview();
    // Widens the panel's layout from `from` to `to` points.
    void spanWidth(qreal from, qreal to);

    QPointer<QObject> mDelegate;
    CommonActionClass* mStore = nullptr;
    QLabel* mTitleLabel = nullptr;
    platform::PickerView* mLocatePicker = nullptr;
    qreal mDeviceWidth = 0;
    QMap<QString, QStringList> mTypeDict;
    QStringList mLeftArray;
    QStringList mRightArray;
    qint64 mLeftSelected = 0;
    qint64 mRightSelected = 0;
    bool mReleased = false;
    std::unique_ptr<platform::ModalKeyboard> mKeyboard;
};
