#pragma once
// Controls of the set-up and entry screens, shared through the kit: a button whose face is any
// card, the rounded search bar, the wide action button with a trailing symbol, the centred title
// bar with a back button, and a capsule that opens a menu.
#include <QAbstractButton>
#include <QWidget>

#include "kit/kit_button.h"
#include "kit/themed_widgets.h"

class QLineEdit;
class QHBoxLayout;
class QMenu;

// A plain-style button whose face is a child widget (a card): the whole card is the tap target;
// pressing dims it a little, keyboard focus draws a ring along its rounded outline.
class CardButton : public KitButton {
    Q_OBJECT
public:
    // `face` becomes the button's only child; `cornerRadius` is the face's outline.
    CardButton(QWidget* face, double cornerRadius, QWidget* parent = nullptr);
    QWidget* face() const { return m_face; }
    // Where the card lies inside the face (a face that paints its own shadow keeps room for it).
    void setOutlineInset(QMargins inset);
    QMargins outlineInset() const { return m_inset; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    double cornerRadius() const { return m_corner; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    QWidget* m_face;
    QWidget* m_overlay;
    double m_corner;
    QMargins m_inset;
};

// The search bar: a magnifier, a one-line field and, while the field holds any text (blanks
// too), a clear button. 50 points high on the card colour, corner radius 17.
class SearchBar : public QWidget {
    Q_OBJECT
public:
    SearchBar(const QString& placeholder, double fontPoints, QWidget* parent = nullptr);
    QLineEdit* field() const { return m_field; }
    QAbstractButton* clearButton() const { return m_clear; }
    QString text() const;
    void setText(const QString& text);

signals:
    void textChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void applyColors();
    QLineEdit* m_field;
    QAbstractButton* m_clear;
};

// A full-width action: a text followed by a symbol, on a rounded rectangle. Its colours are
// asked again at each paint and may depend on whether it is enabled; the text may change.
class WideActionButton : public KitButton {
    Q_OBJECT
public:
    WideActionButton(const QString& text, const QString& trailingSymbol, std::function<QColor(bool enabled)> textColor,
                     std::function<QColor(bool enabled)> fill, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_symbol;
    std::function<QColor(bool)> m_textColor;
    std::function<QColor(bool)> m_fill;
};

// A title centred between a circular back button (42 points, on the card colour) and a clear
// square of the same size that keeps the title centred.
class BackTitleBar : public QWidget {
    Q_OBJECT
public:
    BackTitleBar(const QString& title, const QString& backAccessibleName, std::function<void()> onBack,
                 QWidget* parent = nullptr);
    QAbstractButton* backButton() const { return m_back; }

private:
    QAbstractButton* m_back;
};

// A capsule face ("Choose ⌄") that pops up a menu when pressed.
class CapsuleMenuButton : public KitButton {
    Q_OBJECT
public:
    CapsuleMenuButton(ColorFn textColor, ColorFn fill, QWidget* parent = nullptr);
    void setColors(ColorFn textColor, ColorFn fill);
    // The menu shown on click; the button does not own it.
    void setMenu(QMenu* menu) { m_menu = menu; }
    QMenu* menu() const { return m_menu; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ColorFn m_textColor;
    ColorFn m_fill;
    QMenu* m_menu = nullptr;
};

class QScrollArea;
// A vertical page scroller without a visible scroll bar (wheel, keys and touch still scroll),
// transparent so the page's own background shows; `content` fills its width.
QScrollArea* makePageScrollArea(QWidget* content, QWidget* parent = nullptr);
