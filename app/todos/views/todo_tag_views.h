#pragma once
// Tag colours and chips, the tag manager sheet and the "Task tags" settings card.
#include <QDialog>
#include <QList>

#include "catalog/todo_item.h"
#include "catalog/todo_tag.h"
#include "kit/chips.h"
#include "kit/themed_widgets.h"
#include "platform/ui/binding.h"

class QLineEdit;
class QVBoxLayout;
class SoftLineEdit;

// The display colour of a tag colour: coral is the theme's accent, gold its supporting colour.
QColor todoTagColor(TodoTagColor color);

// One tag as a chip: a dot in its colour and its name on a tinted capsule.
class TodoTagLabel : public DotChip {
    Q_OBJECT
public:
    TodoTagLabel(const TodoTag& tag, bool compact, QWidget* parent = nullptr);
};

// The sheet in which tags are created and deleted; every change is written at once.
class TodoTagManagerView : public QDialog {
    Q_OBJECT
public:
    TodoTagManagerView(platform::Binding<QList<TodoTag>> tags, platform::Binding<QList<TodoItem>> items,
                       QWidget* parent = nullptr);

    bool canAdd() const;
    void addTag();
    void deleteTag(const TodoTag& tag);
    TodoTagColor selectedColor() const { return m_selectedColor; }
    void setSelectedColor(TodoTagColor color);
    QString name() const;
    void setName(const QString& name);

private:
    void rebuildTags();
    void refreshForm();

    platform::Binding<QList<TodoTag>> m_tags;
    platform::Binding<QList<TodoItem>> m_items;
    TodoTagColor m_selectedColor = TodoTagColor::coral;
    SoftLineEdit* m_name = nullptr;
    QList<QAbstractButton*> m_colorButtons;
    QAbstractButton* m_create = nullptr;
    QVBoxLayout* m_tagRows = nullptr;
};

// "Task tags" on the settings page: the count, the chips and the way to the manager.
class TodoTagSettingsCard : public RoundedPanel {
    Q_OBJECT
public:
    TodoTagSettingsCard(platform::Binding<QList<TodoTag>> tags, platform::Binding<QList<TodoItem>> items,
                        QWidget* parent = nullptr);
    // Re-reads the tag list (the host calls it when the list changes elsewhere).
    void refresh();
    void openManager();

private:
    platform::Binding<QList<TodoTag>> m_tags;
    platform::Binding<QList<TodoItem>> m_items;
    ThemedLabel* m_count = nullptr;
    HorizontalStrip* m_chips = nullptr;
    FilledButton* m_button = nullptr;
};
