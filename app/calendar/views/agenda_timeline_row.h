#pragma once
// The painted timeline row of the agenda: times on the left, a dot with a connector to the next
// row, and a card with texts and an icon. EventRow and TodoCalendarEventRow fill it in.
#include <QLocale>
#include <QWidget>
#include <functional>
#include <optional>

#include "calendar/model/agenda_row_layout.h"
#include "kit/painted_accessibility.h"
#include "kit/painted_text.h"

// Tapped, or pressed with Return or Space, the row opens what it shows; assistive technology
// sees a button with the row's accessible name and hint.
class AgendaTimelineRow : public QWidget, public AccessibleButtonSource {
    Q_OBJECT
public:
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The geometry at the row's current width.
    AgendaRowLayout rowLayout() const;
    // A height the row has at least at any width, known without laying its texts out: each of its
    // lines is at least one line of its font.
    double shortestHeight() const;
    virtual AgendaRowContent content() const = 0;
    void pressAccessibly() override;

protected:
    AgendaTimelineRow(std::function<void()> onSelect, QWidget* parent);
    virtual QColor rowAccent() const = 0;
    virtual bool isDimmed() const { return false; }

    // For a row whose content follows only its own data (which it never changes), the language and
    // the locale: the content `make` gave last, made again only after one of those two changed.
    // Layouts and painting ask for the content many times, and making it formats times and fonts.
    template <typename Make>
    AgendaRowContent keptContent(Make make) const
    {
        const QLocale locale;
        if (!m_keptContent || locale != m_keptLocale) {
            m_keptContent = make();
            m_keptLocale = locale;
        }
        return *m_keptContent;
    }

    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The geometry at `width`, from the few kept when the content and fonts are unchanged.
    AgendaRowLayout layoutAt(double width) const;
    void paintRow(QPainter& p, const AgendaRowLayout& layout) const;
    std::function<void()> m_onSelect;
    // A layout pass asks for the height at the same few widths many times (size hint, the real
    // width); each answer is kept with the content and fonts it was made from.
    mutable AgendaRowContent m_laidOutContent;
    mutable quint64 m_laidOutFonts = 0;
    mutable QList<std::pair<double, AgendaRowLayout>> m_layouts;
    // The card's texts as last drawn: a row is painted again at every frame of a slide or a scroll.
    mutable QList<WrappedText> m_drawnTexts;
    mutable std::optional<AgendaRowContent> m_keptContent;
    mutable QLocale m_keptLocale;
};
