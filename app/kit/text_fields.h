#pragma once
// Text input and plain text buttons of the kit: a frameless line edit on a rounded soft-fill
// panel with an optional trailing suffix, and a text-only button (toolbar "Cancel", "Save").
// Colours follow the theme as everywhere else in the kit.
#include <QAbstractButton>
#include <QLineEdit>

#include "kit/kit_button.h"
#include "kit/themed_widgets.h"

// Has a screen reader told of the focus on `field`, once, before the caret and selection that
// entering it sets: Qt tells of those while the field takes the focus and of the focus after, and
// a reader that hears the caret first takes the field as already read and says nothing of it.
// It also gives the field the kit's accessible text, which a reader reads to its last character;
// call it before anything asks for the field's accessible interface (setting a name does).
void tellFocusBeforeCaret(QLineEdit* field);

// Makes `field` hold a secret (a token, a password): it shows a dot for each character, and
// assistive technology is told that characters were typed or removed (as dots, as a password field
// of the desktop tells them) but never which ones, and reads no value or text from it. Qt's line
// edit tells a screen reader each inserted or removed character as it is, whatever it shows, and
// a reader speaks and logs what it is told.
void makeSecretField(QLineEdit* field);

class SoftTextField : public RoundedPanel {
    Q_OBJECT
public:
    // `suffix` (e.g. "%") is shown after the field in `suffixFont`; empty for none.
    SoftTextField(const QString& placeholder, const QFont& font, double cornerRadius, int padding,
        const QString& suffix = {}, const QFont& suffixFont = {}, QWidget* parent = nullptr);
    QLineEdit* lineEdit() const { return m_edit; }
    void applyColors();

private:
    QLineEdit* m_edit;
    ThemedLabel* m_suffix = nullptr;
};

class TextButton : public KitButton {
    Q_OBJECT
public:
    TextButton(const QString& text, const QFont& font, ColorFn color, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont m_font;
    ColorFn m_color;
};
