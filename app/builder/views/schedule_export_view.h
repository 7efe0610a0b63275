#pragma once
// The "Share your schedule" card: offers the rendered timetable PDF as a file the user saves
// where they like, under the suggested name "TamberPlan-Schedule.pdf".
#include <functional>

#include "builder/views/schedule_pdf_export.h"
#include "kit/themed_widgets.h"

class ScheduleExportView : public RoundedPanel {
    Q_OBJECT
public:
    // Asks where to save; gets the suggested path, returns the chosen path or "" when cancelled.
    using SaveLocationChooser = std::function<QString(QWidget* parent, const QString& suggestedPath)>;

    explicit ScheduleExportView(SchedulePDFExport exportItem, QWidget* parent = nullptr);

    // A newer rendering of the timetable; the next export writes it.
    void setExport(SchedulePDFExport exportItem);
    const SchedulePDFExport& exportItem() const { return m_export; }

    // Replaces the save dialog (tests, or a host with its own file picker).
    void setSaveLocationChooser(SaveLocationChooser chooser);

    // The path the save dialog proposes: the suggested name in the user's documents folder.
    static QString suggestedPath();

private:
    void exportPDF();

    SchedulePDFExport m_export;
    SaveLocationChooser m_chooser;
    FilledButton* m_button = nullptr;
};
