#pragma once
// A holder that shows or hides one piece of content with a motion: the space it takes grows or
// shrinks while the content moves in from (or out to) the transition's edge, optionally fading.
// Hidden, it takes no space at all (the widget is hidden, so a layout skips its spacing too).
#include <QPointer>
#include <QWidget>

#include "platform/ui/motion.h"

class QVariantAnimation;

class RevealBox : public QWidget {
    Q_OBJECT
public:
    RevealBox(QWidget* content, platform::Transition transition, bool revealed, QWidget* parent = nullptr);

    // Shows or hides the content; with a motion it animates, otherwise it happens at once. A new
    // call during an animation starts from where the content stands.
    void setRevealed(bool revealed, const platform::Motion* motion = nullptr);
    // The state asked for last (already true while an entrance is still running).
    bool isRevealed() const { return m_revealed; }
    bool isAnimating() const;
    QWidget* content() const { return m_content; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    // An animation came to its end (not when it was replaced by another).
    void settled();

protected:
    void resizeEvent(QResizeEvent*) override;
    bool event(QEvent* event) override;

private:
    int contentHeight(int width) const;
    void setProgress(double progress);
    void place();

    QPointer<QWidget> m_content;
    platform::Transition m_transition;
    bool m_revealed;
    double m_progress;
    QVariantAnimation* m_animation;
};
