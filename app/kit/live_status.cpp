#include "kit/live_status.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>

#include "kit/focus_order.h"
#include "kit/painted_accessibility.h"

namespace {

constexpr char kLiveStatusProperty[] = "tamberLiveStatus";
constexpr char kAlertProperty[] = "tamberAlert";
// On a control read with words of readWithFocus: the words, and the description they replaced.
constexpr char kFocusWordsProperty[] = "tamberFocusWords";
constexpr char kOwnDescriptionProperty[] = "tamberOwnDescription";

class LiveStatusInterface : public QAccessibleWidget {
public:
    explicit LiveStatusInterface(QLabel* label) : QAccessibleWidget(label, QAccessible::Notification) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* liveStatusFactory(const QString&, QObject* object)
{
    auto* label = qobject_cast<QLabel*>(object);
    if (label && label->property(kLiveStatusProperty).toBool())
        return new LiveStatusInterface(label);
    // Qt gives a plain widget the role of a client area.
    if (object && object->isWidgetType() && object->property(kAlertProperty).toBool())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::AlertMessage);
    return nullptr;
}

// Marks `widget` with `property`, which the factory reads, so that its interface has `role`. An
// interface made before (its constructor may have asked for one) is dropped, so that the next
// question gets the new role.
void giveRole(QWidget* widget, const char* property, QAccessible::Role role)
{
    if (widget->property(property).toBool())
        return;
    static const bool installed = [] {
        QAccessible::installFactory(liveStatusFactory);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(property, true);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (iface && iface->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

}  // namespace

void makeLiveStatus(QLabel* label)
{
    giveRole(label, kLiveStatusProperty, QAccessible::Notification);
}

void makeAlert(QWidget* widget)
{
    giveRole(widget, kAlertProperty, QAccessible::AlertMessage);
}

void raiseAlert(QWidget* widget, const QString& words)
{
    QAccessibleEvent alert(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    if (!words.isEmpty())
        announce(widget, words);
}

void setLiveStatusText(QLabel* label, const QString& text)
{
    makeLiveStatus(label);
    if (label->text() == text)
        return;
    label->setText(text);
    if (!QAccessible::isActive() || !label->isVisible() || text.isEmpty())
        return;
    // Screen readers speak a notification as it shows: the new text is said as one.
    QAccessibleEvent event(label, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&event);
}

QLabel* makeSpokenStatus(QWidget* parent, const QString& objectName)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setGeometry(0, 0, 0, 0);
    label->hide();
    makeLiveStatus(label);
    return label;
}

void speakStatus(QLabel* status, const QString& text)
{
    if (text.isEmpty() || !status->parentWidget() || !status->parentWidget()->isVisible()) {
        status->hide();
        status->clear();
        return;
    }
    if (status->isHidden()) {
        // Spoken as it shows, with its text.
        status->setText(text);
        status->show();
        return;
    }
    setLiveStatusText(status, text);
}

void announce(QWidget* page, const QString& text)
{
    // One status a window, a child of the window itself: shown the first time, it makes no
    // layout of the page run again (a page's rows may be in the middle of their motion).
    QWidget* window = page->window();
    auto* status = window->findChild<QLabel*>(QStringLiteral("kitAnnouncement"), Qt::FindDirectChildrenOnly);
    if (!status) {
        status = new QLabel(window);
        status->setObjectName(QStringLiteral("kitAnnouncement"));
        status->setTextFormat(Qt::PlainText);
        // On screen, as a status must be to be read, but seen by nobody.
        status->setGeometry(0, 0, 1, 1);
        status->setAttribute(Qt::WA_TransparentForMouseEvents);
        QPalette palette = status->palette();
        palette.setColor(QPalette::WindowText, Qt::transparent);
        status->setPalette(palette);
        status->setFocusPolicy(Qt::NoFocus);
    }
    if (status->isHidden())
        status->show();
    // Emptied first: the same result twice ("Deleted Quiz", another task named "Quiz") is said twice.
    status->setText(QString());
    setLiveStatusText(status, text);
}

namespace {

// Gives the words of readWithFocus back to the control's own description once the keyboard moves
// on: to another control, or with a key on this one (the arrows of a painted grid move between
// its items while the grid keeps the focus).
class FocusWords : public QObject {
public:
    static FocusWords& instance()
    {
        static auto* words = new FocusWords(qApp);
        return *words;
    }

    void attach(QWidget* target, const QString& text)
    {
        if (m_carrier != target)
            restore();
        if (target->property(kFocusWordsProperty).isNull())
            target->setProperty(kOwnDescriptionProperty, target->accessibleDescription());
        target->setProperty(kFocusWordsProperty, text);
        target->setAccessibleDescription(text);
        if (m_carrier != target)
            target->installEventFilter(this);
        m_carrier = target;
        // Already there: the reader is told that the keyboard is on it again, and reads it anew.
        retellFocus(target);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_carrier && event->type() == QEvent::KeyPress) {
            // A modifier alone moves nothing.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt && key != Qt::Key_Meta)
                restore();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    explicit FocusWords(QObject* parent) : QObject(parent)
    {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            if (m_carrier && old == m_carrier && now != m_carrier)
                restore();
        });
    }

    void restore()
    {
        QWidget* widget = m_carrier;
        m_carrier = nullptr;
        if (!widget)
            return;
        widget->removeEventFilter(this);
        if (widget->property(kFocusWordsProperty).isNull())
            return;
        // Its own description, unless the control set a new one meanwhile.
        if (widget->accessibleDescription() == widget->property(kFocusWordsProperty).toString())
            widget->setAccessibleDescription(widget->property(kOwnDescriptionProperty).toString());
        widget->setProperty(kFocusWordsProperty, QVariant());
        widget->setProperty(kOwnDescriptionProperty, QVariant());
    }

    QPointer<QWidget> m_carrier;
};

}  // namespace

void readWithFocus(QWidget* target, const QString& text)
{
    if (target && !text.isEmpty())
        FocusWords::instance().attach(target, text);
}

QString focusWords(const QWidget* widget)
{
    return widget ? widget->property(kFocusWordsProperty).toString() : QString();
}

void focusWithResult(QWidget* target, const QString& result)
{
    if (!target)
        return;
    if (target->hasFocus()) {
        announce(target, result);
        return;
    }
    readWithFocus(target, result);
    FocusOrder::place(target);
}
