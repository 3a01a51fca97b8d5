#include "history_table_view_controller.h"

#include "export_to_computer_view_controller.h"

#include <algorithm>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentRun>

#include "platform/core/bundle.h"
#include "platform/core/console.h"
#include "platform/core/device.h"
#include "platform/core/localization.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/navigation_controller.h"
#include "platform/widgets/text_view.h"
#include "platform/widgets/view.h"
#include "store/common_action_class.h"

using platform::localized;

namespace {

const QString kCellId = QStringLiteral("CellID");
// The lower toolbar's height that the list leaves free, as on the device.
constexpr qreal kToolbarGap = 49;
constexpr qreal kPanelButtonHeight = 49;

// How long the scroll indicator of a row's text stays after the text last moved.
constexpr int kIndicatorMs = 800;

// A language line of a row: a text view whose frame is fixed by the row and often lower than its
// text. As the device's text view, it scrolls (the row passes the mouse wheel over it on) and
// shows where it stands only while it moves: a thin indicator, never a permanent scroll bar, so
// all of its width is text. At rest it draws whole lines only: the view's foot is raised to the
// last line that fits whole, and a line that would be cut is left for scrolling to show.
class RowTextView final : public platform::TextView {
public:
    explicit RowTextView(QWidget* parent) : TextView(parent)
    {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        mIndicator.setSingleShot(true);
        mIndicator.setInterval(kIndicatorMs);
        connect(&mIndicator, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
        // A text laid out anew (another font, a width that came late) moves its lines.
        connect(
            document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { fitWholeLines(); }, Qt::QueuedConnection);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
            mIndicator.start();
            fitWholeLines();
            viewport()->update();
        });
    }

    void setText(const QString& text)
    {
        TextView::setText(text);
        fitWholeLines();
    }

    // Whether the indicator is drawn now.
    bool isIndicatorShown() const { return mIndicator.isActive(); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        TextView::resizeEvent(event);
        fitWholeLines();
    }
    void showEvent(QShowEvent* event) override
    {
        TextView::showEvent(event);
        fitWholeLines();
    }
    void paintEvent(QPaintEvent* event) override
    {
        TextView::paintEvent(event);
        QScrollBar* bar = verticalScrollBar();
        if (!mIndicator.isActive() || bar->maximum() <= bar->minimum()) return;
        // The device's indicator: a short dark bar at the right edge, as long as the part of the
        // text in sight, where that part stands in the whole.
        const qreal track = viewport()->height() - 4;
        const qreal whole = bar->maximum() - bar->minimum() + bar->pageStep();
        const qreal length = std::max(8.0, track * bar->pageStep() / whole);
        const qreal top = 2 + (track - length) * (bar->value() - bar->minimum()) /
                                  qreal(bar->maximum() - bar->minimum());
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 110));
        painter.drawRoundedRect(QRectF(viewport()->width() - 5, top, 3, length), 1.5, 1.5);
    }

private:
    // Raises the viewport's foot to the bottom of the last line in sight that fits whole, as the
    // faces drawn in the lines make them high.
    void fitWholeLines()
    {
        if (mFitting) return;
        mFitting = true;
        const qreal room = height();
        qreal bottom = 0;
        const QPointF offset = contentOffset();
        for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
            const QRectF geometry = blockBoundingGeometry(block).translated(offset);
            if (geometry.top() >= room) break;
            const QTextLayout* layout = block.layout();
            for (int i = 0; layout && i < layout->lineCount(); ++i) {
                const qreal lineBottom = geometry.top() + layout->lineAt(i).rect().bottom();
                if (lineBottom > room) break;
                bottom = std::max(bottom, lineBottom);
            }
        }
        const int cut = bottom > 0 ? std::max(0, int(room - std::ceil(bottom))) : 0;
        if (viewportMargins().bottom() != cut) setViewportMargins(0, 0, 0, cut);
        mFitting = false;
    }

    QTimer mIndicator;
    bool mFitting = false;
};

// A record's row: the two flags, the two language lines, the engine tag and the date. Its views
// are laid out once from the new cell's own bounds.
class RecordCell final : public platform::TableViewCell {
public:
    RecordCell() : TableViewCell(platform::TableViewCellStyle::Default, kCellId)
    {
        const platform::DeviceProfile& device = platform::DeviceProfile::current();
        const QSizeF bounds = platform::view::frame(this).size();
        const qreal w = bounds.width();
        const qreal h = bounds.height();
        const qreal f = 0.8 * h;
        const qreal r = device.isPad() ? device.bounds.width() : w;
        const qreal fontSize = device.isPad() ? 15 : 10;

        fromFlag = new platform::ImageView(contentView());
        platform::view::setFrame(fromFlag, QRectF(0, 0, f, f));
        toFlag = new platform::ImageView(contentView());
        platform::view::setFrame(toFlag, QRectF(0, f, f, f));
        for (RowTextView** line : {&sourceLine, &targetLine}) {
            auto* text = new RowTextView(contentView());
            text->setReadOnly(true);
            text->setFocusPolicy(Qt::NoFocus);
            text->setAttribute(Qt::WA_TransparentForMouseEvents);
            // Clear through the palette (the text view's base is already transparent): a style
            // sheet here would give every row a style of its own to build, polish and keep.
            text->setFrameShape(QFrame::NoFrame);
            text->setAutoFillBackground(false);
            text->viewport()->setAutoFillBackground(false);
            *line = text;
        }
        platform::view::setFrame(sourceLine, QRectF(f, 0, r - f, f));
        platform::view::setFrame(targetLine, QRectF(f, f, r - f, f));
        engine = new platform::Label(contentView());
        platform::view::setFrame(engine, QRectF(0.1 * w, 2 * f + 2, 0.3 * w, 0.4 * h));
        date = new platform::Label(contentView());
        platform::view::setFrame(date, QRectF(0.4 * w, 2 * f + 2, r - 0.4 * w, 0.4 * h));
        date->setAlignment(Qt::AlignCenter);
        for (platform::Label* label : {engine, date}) {
            label->setFont(platform::view::font(QStringLiteral("Arial"), fontSize));
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, Qt::red);
            label->setPalette(palette);
        }
    }

    // Shows `record` alone: a record too short to read shows nothing rather than another's.
    void show(const QString& record)
    {
        const std::optional<records::RecordFields> fields = records::parseRecord(record);
        if (!fields) {
            fromFlag->setImage({});
            toFlag->setImage({});
            sourceLine->setText({});
            targetLine->setText({});
            engine->clear();
            date->clear();
            setAccessibleName(record);
            return;
        }
        platform::Bundle& bundle = platform::Bundle::main();
        fromFlag->setImage(bundle.imageNamed(fields->fromCode + QStringLiteral(".png")));
        toFlag->setImage(bundle.imageNamed(fields->toCode + QStringLiteral(".png")));
        const QString source = records::languageLine(fields->fromCode, fields->inputText);
        const QString target = records::languageLine(fields->toCode, fields->outputText);
        if (sourceLine->text() != source) sourceLine->setText(source);
        if (targetLine->text() != target) targetLine->setText(target);
        engine->setText(fields->engineTag);
        date->setText(records::dateText(fields->timeStamp));
        setAccessibleName(
            QStringList{source, target, engine->text(), date->text()}.join(QLatin1Char('\n')));
    }

protected:
    // The language lines take no clicks (a click chooses the row), but the wheel over one scrolls
    // its text while it has more in that direction; otherwise the list scrolls.
    void wheelEvent(QWheelEvent* event) override
    {
        // As the list's own wheel: a notch moves the text by the system's number of lines.
        const QPoint pixels = event->pixelDelta();
        const qreal notches = event->angleDelta().y() / 120.0;
        for (RowTextView* line : {sourceLine, targetLine}) {
            if (!line->geometry().contains(
                    line->parentWidget()->mapFrom(this, event->position()).toPoint()))
                continue;
            const int lines = !pixels.isNull()
                                  ? pixels.y() / std::max(1, line->fontMetrics().lineSpacing())
                                  : int(std::lround(notches * QApplication::wheelScrollLines()));
            QScrollBar* bar = line->verticalScrollBar();
            const int before = bar->value();
            bar->setValue(before - lines);
            if (bar->value() != before) {
                event->accept();
                return;
            }
        }
        event->ignore();
    }

public:
    platform::ImageView* fromFlag = nullptr;
    platform::ImageView* toFlag = nullptr;
    RowTextView* sourceLine = nullptr;
    RowTextView* targetLine = nullptr;
    platform::Label* engine = nullptr;
    platform::Label* date = nullptr;
};

}  // namespace

HistoryTableViewController::HistoryTableViewController(CommonActionClass& store, qint64 type,
                                                       QObject* parent)
    : ViewController(parent), mStore(store), m_type(type)
{
}

HistoryTableViewController::~HistoryTableViewController()
{
    // The panel is drawn in the navigation controller's view but belongs to this screen.
    delete m_editView.data();
    if (mClearAlert) mClearAlert->setDelegate(nullptr);
    // An export still running stops and leaves no file behind.
    endExport();
}

QWidget* HistoryTableViewController::loadView()
{
    QWidget* root = ViewController::loadView();
    mTableView = new platform::TableView(platform::TableViewStyle::Plain, root);
    return root;
}

void HistoryTableViewController::viewDidLoad()
{
    mIsShowEditView = false;
    const bool marks = m_type == records::MarkList;
    reloadFromStore();
    setTitle(localized(marks ? QStringLiteral("Mark List") : QStringLiteral("History List")));
    mTableView->setAccessibleName(title());

    // The action panel: the picture, then Clear, Edit and Export along its top edge.
    const QSizeF bounds = platform::DeviceProfile::current().bounds;
    const qreal w = bounds.width();
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("actionPanel"));
    platform::view::setFrame(
        panel, QRectF(0, platform::NavigationController::kBarHeight, w, bounds.height()));
    // The picture is decoded when the panel is first shown (see showEditView): decoded, it
    // holds 3 MB, which a list the user only reads would carry for nothing.
    auto* picture = new platform::ImageView(panel);
    picture->setObjectName(QStringLiteral("actionPanelPicture"));
    platform::view::setFrame(picture, QRectF(QPointF(0, 0), bounds));
    mPanelPicture = picture;
    const struct {
        const char* title;
        qreal x;
        platform::Button** field;
        void (HistoryTableViewController::*action)();
    } buttons[] = {
        {"Clear", 0.025, &mClearButton, &HistoryTableViewController::clearAllRecords},
        {"Edit", 0.35, &mEditButton, &HistoryTableViewController::editRecords},
        {"Export", 0.675, &mExportButton, &HistoryTableViewController::exportRecords},
    };
    for (const auto& b : buttons) {
        auto* button = new platform::Button(panel);
        const QString title = localized(QString::fromLatin1(b.title));
        button->setText(title);
        button->setAccessibleName(title);
        button->setTitleColor(Qt::red);
        platform::view::setBackgroundColor(button, Qt::green);
        platform::view::setCornerRadius(button, 10);
        platform::view::setFrame(button, QRectF(b.x * w, 0, 0.3 * w, kPanelButtonHeight));
        connect(button, &platform::Button::clicked, this, b.action);
        *b.field = button;
    }
    panel->hide();
    m_editView = panel;

    // The list leaves the toolbar's height free at the foot of the screen; the navigation bar
    // takes the top of it, as on the device.
    platform::view::setFrame(mTableView, QRectF(0, 0, w,
                                                bounds.height() - kToolbarGap -
                                                    platform::NavigationController::kBarHeight));
    // Every row has the same height: the table need not ask a million rows for theirs.
    mTableView->setRowHeight(records::rowHeight(platform::DeviceProfile::current()));
    mTableView->setUniformRowHeight(true);
    mTableView->setDelegate(this);
    mTableView->setDataSource(this);
}

void HistoryTableViewController::viewDidAppear(bool /*animated*/)
{
    // The bar's right button belongs to the top screen and is set each time this one shows.
    if (platform::NavigationController* navigation = navigationController())
        navigation->setRightButton(
            localized(QStringLiteral("Action")), this, [this] { showEditView(); },
            platform::NavigationController::BarButtonStyle::Done);
}

void HistoryTableViewController::viewWillDisappear(bool /*animated*/)
{
    // No panel whose buttons act on this list stays over the next screen.
    hideEditView();
}

void HistoryTableViewController::gotoMainVC()
{
    if (platform::NavigationController* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

void HistoryTableViewController::hideEditView()
{
    if (m_editView) {
        m_editView->hide();
        m_editView->setParent(nullptr);
    }
    mIsShowEditView = false;
}

void HistoryTableViewController::showEditView()
{
    mTableView->setEditing(false, true);
    if (mIsShowEditView) {
        hideEditView();
        return;
    }
    platform::NavigationController* navigation = navigationController();
    if (!navigation || !m_editView) return;
    if (mPanelPicture && mPanelPicture->image().isNull())
        mPanelPicture->setImage(platform::Bundle::main().imageNamed(QStringLiteral("rawbg.png")));
    m_editView->setParent(navigation->view());
    m_editView->raise();
    m_editView->show();
    mIsShowEditView = true;
}

void HistoryTableViewController::clearAllRecords()
{
    hideEditView();
    auto* alert = new platform::AlertView(
        localized(QStringLiteral("Alert")),
        localized(QStringLiteral("Are you ready to clear all the records")), this,
        localized(QStringLiteral("Cancel")), {localized(QStringLiteral("OK"))}, this);
    mClearAlert = alert;
    alert->show();
}

void HistoryTableViewController::editRecords()
{
    hideEditView();
    mTableView->setEditing(true, true);
}

bool HistoryTableViewController::exportRecordsToTxtFile()
{
    if (isExporting()) return false;
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    mExportCancelled = cancelled;
    // A long list takes a moment: the pointer says the app is busy meanwhile.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The records come from a stream of the store's own, read on the worker a row at a time.
    std::shared_ptr<platform::DictionaryStream> stream = mStore.defaults().openStream(m_historyDic);
    records::RecordReader read =
        [stream](const std::function<bool(QByteArrayView)>& take) -> std::optional<QString> {
        // One buffer for every record, as the file holds them: no text made per record.
        QByteArray value;
        while (stream->nextValueUtf8(value))
            if (!take(value)) return std::nullopt;
        const QString error = stream->error();
        if (!error.isEmpty()) return error;
        return std::nullopt;
    };
    const QString folder = mStore.sharingFolderPath();
    const QString fileName = records::exportFileName(records::ListType(m_type));
    auto* watcher = new QFutureWatcher<std::optional<records::ExportFailure>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, cancelled] {
        watcher->deleteLater();
        if (cancelled->load()) return;
        exportFinished(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run([read = std::move(read), folder, fileName, cancelled] {
        return records::exportList(read, folder, fileName, *cancelled);
    }));
    return true;
}

void HistoryTableViewController::endExport()
{
    if (!mExportCancelled) return;
    mExportCancelled->store(true);
    mExportCancelled.reset();
    QGuiApplication::restoreOverrideCursor();
}

void HistoryTableViewController::exportFinished(
    const std::optional<records::ExportFailure>& failure)
{
    mExportCancelled.reset();
    QGuiApplication::restoreOverrideCursor();
    QString reason;
    if (failure) {
        CONSOLE << "Export failed:" << failure->path << "-" << failure->reason;
        reason = localized(QStringLiteral("%1 could not be written: %2"))
                     .arg(failure->path, failure->reason);
    }
    // The help comes after the file is written; after a failure it says why instead of
    // pointing at a file that is not there.
    if (platform::NavigationController* navigation = navigationController())
        navigation->pushViewController(new ExportToComputerViewController(mStore, reason), true);
    if (failure) {
        auto* alert = new platform::AlertView(
            localized(QStringLiteral("Fail")),
            localized(QStringLiteral("Export failed")) + QLatin1Char('\n') + reason, nullptr,
            localized(QStringLiteral("OK")), {}, this);
        alert->show();
    }
}

void HistoryTableViewController::exportRecords()
{
    hideEditView();
    exportRecordsToTxtFile();
}

void HistoryTableViewController::clickedButtonAtIndex(platform::AlertView* alertView,
                                                      int buttonIndex)
{
    if (alertView != mClearAlert || buttonIndex != 1) return;
    m_historyDic = platform::Dictionary();
    writeBack();
    reloadFromStore();
    mTableView->reloadData();
}

void HistoryTableViewController::writeBack()
{
    if (m_type == records::MarkList) {
        mStore.setMarkDictionary(m_historyDic);
    } else {
        mStore.setHistoryDictionary(m_historyDic);
    }
}

std::optional<platform::Dictionary> HistoryTableViewController::storedList() const
{
    return m_type == records::MarkList ? mStore.getMarkDictionary() : mStore.getHistoryDictionary();
}

void HistoryTableViewController::reloadFromStore()
{
    m_historyDic = storedList().value_or(platform::Dictionary());
    mKeyWindow.clear();
    mKeysFrom = 0;
}

namespace {
// Keys read at a time: several screens of rows, so scrolling seldom waits for the file.
constexpr qsizetype kKeyWindow = 256;
}  // namespace

QString HistoryTableViewController::keyAt(int row) const
{
    if (row < 0 || row >= m_historyDic.size()) return {};
    if (row < mKeysFrom || row >= mKeysFrom + mKeyWindow.size()) {
        // The window starts a little above the row, for scrolling back up.
        mKeysFrom = std::max<qsizetype>(0, row - kKeyWindow / 4);
        mKeyWindow = m_historyDic.keysByIntegerDescending(mKeysFrom, kKeyWindow);
        if (row >= mKeysFrom + mKeyWindow.size()) return {};
    }
    return mKeyWindow.at(row - mKeysFrom);
}

QString HistoryTableViewController::recordAt(int row) const
{
    const QString key = keyAt(row);
    if (key.isNull()) return {};
    return m_historyDic.value(key).value_or(QString());
}

int HistoryTableViewController::numberOfSectionsInTableView(platform::TableView* /*tableView*/)
{
    return 1;
}

int HistoryTableViewController::numberOfRowsInSection(platform::TableView* /*tableView*/,
                                                      int /*section*/)
{
    return int(m_historyDic.size());
}

platform::TableViewCell* HistoryTableViewController::cellForRowAtIndexPath(
    platform::TableView* tableView, platform::IndexPath indexPath)
{
    auto* cell = dynamic_cast<RecordCell*>(tableView->dequeueReusableCellWithIdentifier(kCellId));
    if (!cell) cell = new RecordCell;
    cell->show(recordAt(indexPath.row));
    return cell;
}

void HistoryTableViewController::didSelectRowAtIndexPath(platform::TableView* /*tableView*/,
                                                         platform::IndexPath indexPath)
{
    const std::optional<records::RecordFields> fields =
        records::parseRecord(recordAt(indexPath.row));
    if (!fields) return;
    mStore.setMIsBackFromHis(true);
    mStore.setFromLanguage(fields->fromCode);
    mStore.setToLanguage(fields->toCode);
    mStore.setMInputStr(fields->inputText);
    mStore.setMOutputStr(fields->outputText);
    gotoMainVC();
}

bool HistoryTableViewController::canEditRowAtIndexPath(platform::TableView* /*tableView*/,
                                                       platform::IndexPath /*indexPath*/)
{
    return true;
}

void HistoryTableViewController::commitEditingStyle(platform::TableView* tableView,
                                                    platform::TableViewCellEditingStyle style,
                                                    platform::IndexPath indexPath)
{
    if (style != platform::TableViewCellEditingStyle::Delete) return;
    const QString key = keyAt(indexPath.row);
    if (key.isNull()) return;
    m_historyDic.remove(key);
    writeBack();
    // The store's fresh copy keeps the remaining keys in their order and reads them a window at
    // a time again; a store that could not take the change keeps this screen's copy.
    const std::optional<platform::Dictionary> stored = storedList();
    if (stored && stored->size() == m_historyDic.size()) m_historyDic = *stored;
    // The window of keys around the row stays valid without it: the keys above keep their
    // places, the ones below move up by one. Read again, a window deep in the list would cost
    // a walk through the file's index down to it.
    mKeyWindow.removeAt(indexPath.row - mKeysFrom);
    tableView->deleteRowsAtIndexPaths({indexPath}, true);
}
