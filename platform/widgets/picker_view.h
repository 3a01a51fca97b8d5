#pragma once

#include <QList>
#include <QWidget>

namespace platform {

class PickerView;
class PickerWheel;

// Where a picker gets its wheels and their rows.
class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual int numberOfComponentsInPickerView(PickerView* pickerView) = 0;
    virtual int numberOfRowsInComponent(PickerView* pickerView, int component) = 0;
};

// Who draws a picker's rows and hears the user turn its wheels.
class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    // The view of `row` of wheel `component`. `reusingView` is a view the picker no longer shows
    // (made by this delegate earlier), or nullptr; the answer may be it, filled anew. The picker
    // takes the answer as its child and keeps the answer's size.
    virtual QWidget* viewForRow(PickerView* pickerView, int row, int component,
                                QWidget* reusingView) = 0;
    // The user has turned wheel `component` to `row` and it has come to rest there.
    virtual void didSelectRow(PickerView* /*pickerView*/, int /*row*/, int /*component*/) {}
};

// Side-by-side wheels of rows, each with one selected row in its middle band. The wheels share
// the width equally; rows are 44 high. The user turns a wheel by dragging it, with the mouse
// wheel (a row per notch), with the arrow keys, or by clicking a row above or below the band;
// each turn that comes to rest is reported to the delegate. Turns made in code
// (`selectRow`, reloading) are not reported. The platform::Label children of row views shrink
// their font to fit rather than cut the text. A screen reader sees each wheel as a list and each
// shown row as an item, selected when the wheel is turned to it, whose press action turns the
// wheel there as a click on the row does.
class PickerView : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kRowHeight = 44;

    explicit PickerView(QWidget* parent = nullptr);
    ~PickerView() override;
    PickerView(const PickerView&) = delete;
    PickerView& operator=(const PickerView&) = delete;

    // Neither is owned. Setting the data source reloads every wheel.
    void setDataSource(PickerViewDataSource* dataSource);
    void setDelegate(PickerViewDelegate* delegate);
    PickerViewDataSource* dataSource() const { return mDataSource; }
    PickerViewDelegate* delegate() const { return mDelegate; }

    int numberOfComponents() const { return int(mWheels.size()); }
    int numberOfRowsInComponent(int component) const;

    // Asks the data source again for the wheels and their rows and the delegate for the row
    // views. A wheel keeps its selected row number, limited to its new last row.
    void reloadAllComponents();
    void reloadComponent(int component);

    // Turns `component` to `row` (limited to its rows); no report to the delegate.
    void selectRow(int row, int component, bool animated);
    // The row the wheel is turned to (also while it is still moving there); -1 for an empty or
    // unknown wheel.
    int selectedRowInComponent(int component) const;
    // Whether the wheel is still moving to its selected row.
    bool isTurning(int component) const;

    // What the user's gestures do: turns the wheel to `row`, animated, and reports it to the
    // delegate once there. Also the entry point for automation.
    void turnToRow(int row, int component);

    // The view shown for `row` of `component`, or nullptr when that row is out of sight.
    QWidget* viewForRow(int row, int component) const;
    // The wheel itself (for accessible names and automation); nullptr for an unknown one.
    QWidget* componentView(int component) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class PickerWheel;
    void layoutWheels();

    PickerViewDataSource* mDataSource = nullptr;
    PickerViewDelegate* mDelegate = nullptr;
    QList<PickerWheel*> mWheels;
    QWidget* mShade = nullptr;
};

}  // namespace platform
