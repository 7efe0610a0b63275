#pragma once
// Option controls drawn by the kit (no platform chrome), for cards with options: a segmented
// picker, a menu picker, a switch with its label, a text field on a soft fill and a progress
// track. Colours are asked at paint time, so a theme switch is a repaint.
#include <QAbstractButton>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>
#include <optional>

#include "kit/kit_button.h"
#include "kit/painted_accessibility.h"
#include "kit/themed_widgets.h"

// A row of segments, one selected: selected fill with white text, the others on the control fill.
// Assistive technology reads a group (named by the picker's accessible name) of radio buttons, the
// selected one checked; pressing one picks it as a click does.
class SegmentedPicker : public QWidget, public PaintedAccessibleSource {
    Q_OBJECT
public:
    explicit SegmentedPicker(const QStringList& labels, QWidget* parent = nullptr);
    int currentIndex() const { return m_current; }
    // Selects without reporting it as picked.
    void setCurrentIndex(int index);
    QStringList labels() const { return m_labels; }
    // New texts for the same segments (counts that change).
    void setLabels(const QStringList& labels);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QList<PaintedAccessibleItem> accessibleItems() const override;
    void pressAccessibleItem(qsizetype index) override { pick(int(index)); }

signals:
    void picked(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int segmentAt(const QPoint& point) const;
    QRectF segmentRect(int index) const;
    void pick(int index);

    QStringList m_labels;
    int m_current = 0;
};

// A compact button showing the chosen entry; pressing it opens a menu of every entry. Assistive
// technology reads a combo box whose value is the shown entry.
class MenuPicker : public KitButton {
    Q_OBJECT
    Q_PROPERTY(QString leadingSymbol READ leadingSymbol)
public:
    struct Entry {
        QString label;
        QVariant value;
    };
    // How the button face is drawn. The default is the settings look: the label and a chevron in
    // the accent on a rounded fill of the control colour, 30 points high.
    struct Look {
        QString leadingSymbol;      // drawn before the label; none when empty
        ColorFn textColor;          // label, symbol and chevron; the accent when empty
        double cornerRadius = 9;    // a capsule when negative
        bool chevron = true;
        // Space around the label; the height follows the font plus top and bottom. Without it
        // the face is 30 points high with the settings insets.
        std::optional<QMargins> padding;
    };
    explicit MenuPicker(QWidget* parent = nullptr);
    void setLook(Look look);
    const Look& look() const { return m_look; }
    QString leadingSymbol() const { return m_look.leadingSymbol; }
    // The colour the label is drawn in now.
    QColor textColor() const;
    // Keeps the current value when an entry still carries it, else shows the first entry.
    void setEntries(const QList<Entry>& entries);
    QList<Entry> entries() const { return m_entries; }
    QStringList accessibleChoices() const override;
    // Shows the entry carrying `value` without reporting it as picked.
    void setCurrentValue(const QVariant& value);
    // Shows no entry as chosen (a stored value that matches none of them).
    void clearCurrent();
    QVariant currentValue() const;
    QString currentLabel() const;
    // Picks the entry at `index` as the menu does (tests and keyboard).
    void pick(int index);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void picked(const QVariant& value);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void openMenu();
    QRectF textBox() const;
    // The current entry changed: measure, paint and tell assistive technology.
    void showCurrent();

    QList<Entry> m_entries;
    int m_current = -1;
    Look m_look;
};

// An on/off switch in the accent colour, with its label (and an optional symbol before it) to the
// left taking the free width.
class SwitchRow : public KitButton {
    Q_OBJECT
    Q_PROPERTY(QString symbol READ symbol)
public:
    explicit SwitchRow(const QString& label, QWidget* parent = nullptr);
    // A symbol before the label, in the label's colour and size.
    void setSymbol(const QString& symbol);
    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool hitButton(const QPoint&) const override { return true; }

private:
    QRectF knobTrack() const;
    // The width taken before the label's text by the symbol and its gap.
    int symbolRoom() const;

    QString m_symbol;
};

// A one-line text field on a rounded canvas-coloured fill.
class SoftLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit SoftLineEdit(QWidget* parent = nullptr);
    void applyColors();

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A thin capsule filled to `fraction` (0…1) in `tint`, over the control fill.
class ProgressTrack : public QWidget {
    Q_OBJECT
public:
    explicit ProgressTrack(ColorFn tint, QWidget* parent = nullptr);
    void setFraction(double fraction);
    double fraction() const { return m_fraction; }
    QSize sizeHint() const override { return {120, 6}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ColorFn m_tint;
    double m_fraction = 0;
};
