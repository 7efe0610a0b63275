#include "kit/notice_strip.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "catalog/app_theme.h"
#include "kit/live_status.h"
#include "kit/painting.h"
#include "kit/themed_widgets.h"
#include "platform/ui/colors.h"

using platform::FontWeight;

namespace {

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
}

void NoticeStrip::clearNotice()
{
    hide();
    m_title->clear();
    m_detail->clear();
}

void NoticeStrip::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), AppPalette::canvas());
}
