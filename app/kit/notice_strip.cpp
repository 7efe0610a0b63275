#include "kit/notice_strip.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "catalog/app_theme.h"
#include "kit/live_status.h"
#include "kit/painting.h"
#include "kit/themed_widgets.h"
#include "platform/ui/colors.h"

using platform::FontWeight;

namespace {

constexpr int kSpeakAfterMs = 1000;

QColor noticeFill()
{
    return platform::blend(AppPalette::card(), AppPalette::warning(), AppPalette::isDarkMode() ? 0.16 : 0.09);
}

QColor noticeOutline()
{
    return platform::withOpacity(AppPalette::warning(), 0.45);
}

}  // namespace

NoticeStrip::NoticeStrip(QWidget* parent) : QWidget(parent)
{
    makeAlert(this);
    setObjectName(QStringLiteral("noticeStrip"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 10, 12, 4);
    auto* panel = new RoundedPanel(14, &noticeFill);
    panel->setOutline(&noticeOutline);
    panel->setContentsMargins(14, 10, 14, 10);
    outer->addWidget(panel);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new SymbolBadge(QStringLiteral("exclamationmark.triangle.fill"), symbolPointsBesideText(14),
                                   &AppPalette::warning, QSize(20, 20)),
                   0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    m_title = new ThemedLabel(QString(), roundedTextFont(14, FontWeight::Bold), &AppPalette::ink, true);
    m_title->setObjectName(QStringLiteral("noticeTitle"));
    m_detail = new ThemedLabel(QString(), roundedTextFont(12, FontWeight::Medium), &AppPalette::ink, true);
    m_detail->setObjectName(QStringLiteral("noticeDetail"));
    // The words wrap at spaces; a word longer than the line (a long folder name) is cut at the
    // edge rather than widening the window past its minimum.
    m_detail->setMinimumWidth(1);
    m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    words->addWidget(m_title);
    words->addWidget(m_detail);
    row->addLayout(words, 1);
    m_spoken = makeSpokenStatus(this, QStringLiteral("noticeSpoken"));
    // Said a moment after it shows, once what caused it has been told: a screen reader flooded with
    // the changes of an edit (a list of tasks redrawn) drops what it is told meanwhile of anything
    // but the focus, and deals with a status told after them.
    m_speakLater = new QTimer(this);
    m_speakLater->setSingleShot(true);
    m_speakLater->setInterval(kSpeakAfterMs);
    connect(m_speakLater, &QTimer::timeout, this, [this] { speakNotice(); });
    repaintOnThemeChange(this);
    hide();
}

QString NoticeStrip::title() const
{
    return m_title->text();
}

QString NoticeStrip::detail() const
{
    return m_detail->text();
}

void NoticeStrip::showNotice(const QString& title, const QString& detail)
{
    if (!isHidden() && title == m_title->text() && detail == m_detail->text())
        return;
    m_title->setText(title);
    m_detail->setText(detail);
    setAccessibleName(title);
    setAccessibleDescription(detail);
    show();
    raiseAlert(this);
    m_speakLater->start();
}

void NoticeStrip::speakNotice()
{
    if (isHidden())
        return;
    const QString title = m_title->text();
    const QString detail = m_detail->text();
    const QString words = detail.isEmpty() ? title : title + QStringLiteral(". ") + detail;
    QWidget* focus = QApplication::focusWidget();
    if (!QAccessible::isActive() || !focus || focus->window() != window()) {
        speakStatus(m_spoken, words);
        return;
    }
    // With the keyboard on a control, the words are read with it, told afresh as a control newly
    // focused (readWithFocus on the control that has the focus): a screen reader busy with the
    // changes of an edit (on a loaded machine, seconds of them) drops a status but never a focus.
    if (m_spoken->text() == words)
        return;
    m_spoken->setText(words);  // said once
    readWithFocus(focus, words);
}

void NoticeStrip::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A notice set before its window showed (at the start) is said as the window shows.
    if (!m_title->text().isEmpty())
        m_speakLater->start();
}

void NoticeStrip::clearNotice()
{
    // Silenced, so that the same notice shown again is said again.
    m_speakLater->stop();
    speakStatus(m_spoken, QString());
    hide();
    m_title->clear();
    m_detail->clear();
}

void NoticeStrip::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), AppPalette::canvas());
}
