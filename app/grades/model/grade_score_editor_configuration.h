#pragma once
// What the score editor shows for one opening, and the rules that decide what it hands back.
// Pure functions, so the sheet only arranges fields around them.
#include <QString>
#include <QUuid>
#include <optional>

struct GradeScoreEditorConfiguration {
    QUuid id = QUuid::createUuid(); // a new one per opening
    QString title;
    QString name;
    std::optional<double> percentage;
    bool allowsNameEditing = true;
    std::optional<QUuid> existingID; // the list entry being edited
    bool canDelete = false;

    friend bool operator==(const GradeScoreEditorConfiguration&, const GradeScoreEditorConfiguration&)
        = default;

    // The three kinds of opening every tracker uses: a new list entry with a proposed name, an
    // existing list entry, and a fixed score whose name cannot change.
    static GradeScoreEditorConfiguration newEntry(const QString& title, const QString& name)
    {
        GradeScoreEditorConfiguration c;
        c.title = title;
        c.name = name;
        c.allowsNameEditing = true;
        c.canDelete = false;
        return c;
    }
    static GradeScoreEditorConfiguration existingEntry(const QString& title, const QString& name, double percentage,
                                                       const QUuid& id)
    {
        GradeScoreEditorConfiguration c;
        c.title = title;
        c.name = name;
        c.percentage = percentage;
        c.allowsNameEditing = true;
        c.existingID = id;
        c.canDelete = true;
        return c;
    }
    static GradeScoreEditorConfiguration fixedScore(const QString& title, std::optional<double> percentage)
    {
        GradeScoreEditorConfiguration c;
        c.title = title;
        c.name = title;
        c.percentage = percentage;
        c.allowsNameEditing = false;
        c.canDelete = percentage.has_value();
        return c;
    }
};

namespace gradeeditor {

enum class Field { name, percentage };

// The value field's first text: the configuration's percentage in gradeNumber form, or empty.
QString initialPercentageText(const GradeScoreEditorConfiguration& configuration);

// Reads a typed percentage: every "," becomes "."; an empty text or one that starts with a
// blank is refused; otherwise the whole text must read as a C-locale decimal number (the
// exponent, hexadecimal, "inf" and "nan" forms included — the range test refuses the last
// two). No range test here.
std::optional<double> parsePercentage(const QString& text);

// The value Save hands back. A value text still as the editor first showed it gives the
// configuration's own percentage: the shown text is rounded to one digit and written in the
// locale's digits, so reading it back would change a stored 87.56 to 87.6 on a mere rename.
std::optional<double> editedValue(
    const GradeScoreEditorConfiguration& configuration, const QString& percentageText);

// The name without white space and line breaks at either end.
QString trimmedName(const QString& name);

// A non-blank name and a value from 0 to 100, both ends included.
bool canSave(
    const GradeScoreEditorConfiguration& configuration, const QString& name, const QString& percentageText);

// Focus on the name when names are editable and nothing is recorded yet, else on the value.
Field initialFocus(const GradeScoreEditorConfiguration& configuration);

} // namespace gradeeditor
