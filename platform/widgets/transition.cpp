#include "platform/widgets/transition.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "platform/core/run_loop.h"
#include "platform/widgets/view.h"

namespace platform::transition {

namespace {

constexpr auto kKey = "parlanceTransitionKey";
constexpr auto kSubtype = "parlanceTransitionSubtype";
constexpr auto kDriverName = "parlancePushTransition";

// Drives one push: moves the view's new look in and the snapshot of its old look out, in the
// frames of the platform's scheduler. Lives as a child of the view, so it ends with it; the
// snapshot (a child of the old parent) goes with it.
class PushDriver final : public Animation {
public:
    PushDriver(QWidget* view, QLabel* snapshot, QPointF snapshotOrigin, bool entering,
               qreal direction)
        : Animation(view),
          mView(view),
          mSnapshot(snapshot),
          mSnapshotOrigin(snapshotOrigin),
          mEntering(entering),
          mDirection(direction),
          mFrame(view::frame(view))
    {
        setObjectName(QLatin1String(kDriverName));
        setRange(0.0, 1.0);
        connect(this, &Animation::valueChanged, this, [this](qreal value) { step(value); });
        connect(this, &Animation::finished, this, [this] {
            finish();
            deleteLater();
        });
    }

    ~PushDriver() override { delete mSnapshot.data(); }

    void finish()
    {
        delete mSnapshot.data();
        if (!mView) return;
        view::setMoving(mView, false);
        if (mEntering) view::setFrame(mView, mFrame);
        mView->setProperty(kKey, QVariant());
        mView->setProperty(kSubtype, QVariant());
    }

    void step(qreal progress)
    {
        const qreal distance = mFrame.height();
        // The frame is in points; the snapshot's origin is where it was drawn, in pixels.
        if (mEntering && mView)
            mView->move(
                view::pixelRect(mFrame.translated(0, -mDirection * distance * (1 - progress)))
                    .topLeft());
        if (mSnapshot)
            mSnapshot->move(
                (mSnapshotOrigin + QPointF(0, view::toPixels(mDirection * distance * progress)))
                    .toPoint());
    }

private:
    QPointer<QWidget> mView;
    QPointer<QLabel> mSnapshot;
    QPointF mSnapshotOrigin;
    bool mEntering;
    qreal mDirection;  // +1: the new look comes from above and the old one leaves downward
    QRectF mFrame;
};

}  // namespace

QEasingCurve easeInEaseOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

void push(QWidget* view, Subtype subtype, const QString& key, const std::function<void()>& change,
          int durationMs)
{
    if (!view) return;
    if (auto* earlier =
            view->findChild<PushDriver*>(QLatin1String(kDriverName), Qt::FindDirectChildrenOnly)) {
        earlier->stop();
        earlier->finish();
        delete earlier;
    }

    QWidget* oldParent = view->parentWidget();
    QLabel* snapshot = nullptr;
    if (oldParent && view->isVisible()) {
        snapshot = new QLabel(oldParent);
        snapshot->setPixmap(view->grab());
        snapshot->setAttribute(Qt::WA_TransparentForMouseEvents);
        snapshot->setGeometry(view->geometry());
    }
    const QPointF snapshotOrigin = view->geometry().topLeft();

    if (change) change();

    const bool entering = view->isVisible();
    if (!entering && !snapshot) return;  // nothing to see moving
    if (snapshot) {
        snapshot->show();
        snapshot->raise();
    }
    view->setProperty(kKey, key);
    view->setProperty(kSubtype, int(subtype));
    if (entering) view::setMoving(view, true);
    const qreal direction = subtype == Subtype::FromTop ? 1.0 : -1.0;
    auto* driver = new PushDriver(view, snapshot, snapshotOrigin, entering, direction);
    driver->setDuration(durationMs);
    driver->setEasingCurve(easeInEaseOut());
    driver->step(0.0);
    driver->start();
}

QString runningKey(const QWidget* view)
{
    const QVariant key = view ? view->property(kKey) : QVariant();
    return key.isValid() ? key.toString() : QString();
}

Subtype runningSubtype(const QWidget* view)
{
    const QVariant subtype = view ? view->property(kSubtype) : QVariant();
    return subtype.isValid() ? Subtype(subtype.toInt()) : Subtype::FromTop;
}

}  // namespace platform::transition
