#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace platform {

class NavigationController;

// A screen: owns one view, built on first use, and hears when it is shown and hidden.
class ViewController : public QObject {
    Q_OBJECT
public:
    explicit ViewController(QObject* parent = nullptr);
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The screen's view; the first call makes it (`loadView`) and then runs `viewDidLoad`.
    QWidget* view();
    bool isViewLoaded() const { return !mView.isNull(); }

    QString title() const { return mTitle; }
    void setTitle(const QString& title);

    // The navigation controller whose stack holds this screen, if any.
    NavigationController* navigationController() const { return mNavigationController; }

    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    virtual void didReceiveMemoryWarning() {}

Q_SIGNALS:
    void titleChanged(const QString& title);

protected:
    // Makes the bare view; the default is an empty widget of the main screen's size.
    virtual QWidget* loadView();

private:
    friend class NavigationController;
    QPointer<QWidget> mView;
    QString mTitle;
    NavigationController* mNavigationController = nullptr;  // outlives the screens it holds
};

}  // namespace platform
