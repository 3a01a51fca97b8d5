/*
 * Animates a change to a view as a vertical push. push() grabs the view's current look into a
 * label over the old parent and runs the caller's change. A PushDriver then slides the view in
 * from one view-height away while the snapshot slides out the same way. While a push runs, the
 * view carries its key and subtype as dynamic properties, which runningKey() and runningSubtype()
 * read back and finish() clears.
 */
#include "transition.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "run_loop.h"
#include "view.h"

namespace platform::transition {

namespace {

// These are dynamic property names on the view; the driver's object name is how push() finds a
// driver still running among the view's direct children.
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
          m_view(view),
          m_snapshot(snapshot),
          m_snapshotOrigin(snapshotOrigin),
          m_entering(entering),
          m_direction(direction),
          m_frame(view::frame(view))
    {
        setObjectName(QLatin1String(kDriverName));
        setRange(0.0, 1.0);
        // Every value in the 0-to-1 range repositions both widgets; when the run finishes, the
        // push is ended and the driver deletes itself later.
        connect(this, &Animation::valueChanged, this, [this](qreal value) { step(value); });
        connect(this, &Animation::finished, this, [this] {
            finish();
            deleteLater();
        });
    }

    ~PushDriver() override { delete m_snapshot.data(); }

    void finish()
    {
        delete m_snapshot.data();
        if (!m_view) return;
        view::setMoving(m_view, false);
        // This restores the exact fractional frame, because the move() calls in step() left only a
        // rounded geometry.
        if (m_entering) view::setFrame(m_view, m_frame);
        m_view->setProperty(kKey, QVariant());
        m_view->setProperty(kSubtype, QVariant());
    }

    void step(qreal progress)
    {
        // With direction +1 and a frame 480 high, progress 0.25 puts the view 360 above its frame
        // and the snapshot 120 below its origin. At 1 the view is in place and the snapshot is a
        // full height down.
        const qreal distance = m_frame.height();
        if (m_entering && m_view)
            m_view->move(QPointF(m_frame.x(), m_frame.y() - m_direction * distance * (1 - progress))
                             .toPoint());
        if (m_snapshot)
            m_snapshot->move(
                (m_snapshotOrigin + QPointF(0, m_direction * distance * progress)).toPoint());
    }

private:
    QPointer<QWidget> m_view;
    QPointer<QLabel> m_snapshot;
    QPointF m_snapshotOrigin;
    bool m_entering;
    qreal m_direction;  // +1: the new look comes from above and the old one leaves downward
    QRectF m_frame;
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
    // A push still running on this view is ended before the grab, so the snapshot shows its final
    // placement rather than a frame mid-slide.
    if (auto* earlier =
            view->findChild<PushDriver*>(QLatin1String(kDriverName), Qt::FindDirectChildrenOnly)) {
        earlier->stop();
        earlier->finish();
        delete earlier;
    }

    QWidget* oldParent = view->parentWidget();
    QLabel* snapshot = nullptr;
    // A hidden view, or one without a parent, yields no snapshot; only the new look, if any, then
    // moves.
    if (oldParent && view->isVisible()) {
        snapshot = new QLabel(oldParent);
        snapshot->setPixmap(view->grab());
        snapshot->setAttribute(Qt::WA_TransparentForMouseEvents);
        snapshot->setGeometry(view->geometry());
    }
    const QPointF snapshotOrigin = view->geometry().topLeft();

    if (change) change();

    // Visibility after the change picks the mode. A view that is now hidden only lets its snapshot
    // slide away.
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
    // This places the view at its starting offset before the first frame, so it is never seen at
    // its final spot first.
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
