/*
 * Offers a button that saves the held schedule export as a PDF. A click asks the chooser for a
 * path, starting from a suggested one, and hands the answer to the export for writing; a failure
 * is shown in an alert. The chooser is a replaceable function, by default a file dialog, so the
 * same path through the code can run without one. The export can be swapped at any time between
 * clicks, and nothing is written before a click.
 */
#include "builder/views/schedule_export_view.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "catalog/app_theme.h"
#include "kit/tints.h"
#include "platform/ui/colors.h"

using platform::FontWeight;

namespace {

// A free function has no translation context of its own, so it borrows the view's. The dialog
// blocks until it is closed and returns an empty string when cancelled.
QString chooseWithDialog(QWidget* parent, const QString& suggested)
{
    return QFileDialog::getSaveFileName(parent, ScheduleExportView::tr("Save PDF"), suggested,
                                        ScheduleExportView::tr("PDF document (*.pdf)"));
}

}  // namespace

ScheduleExportView::ScheduleExportView(SchedulePDFExport exportItem, QWidget* parent)
    : RoundedPanel(22, &AppPalette::card, parent), m_export(std::move(exportItem)), m_chooser(&chooseWithDialog)
{
    setObjectName(QStringLiteral("scheduleExportView"));
    setOutline(&strokeTint);
    setAttribute(Qt::WA_TranslucentBackground);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(18, 18, 18, 18);
    stack->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(13);
    header->addWidget(new SymbolBadge(QStringLiteral("square.and.arrow.up.fill"), 19, &AppPalette::accent, QSize(44, 44),
                                      SymbolBadge::Shape::RoundedSquare,
                                      [] { return platform::withOpacity(AppPalette::accent(), 0.12); }, 13),
                      0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* title = new ThemedLabel(tr("Share your schedule"), roundedTextFont(16, FontWeight::Bold), &AppPalette::ink);
    auto* detail = new ThemedLabel(tr("Create a readable PDF with classes, times, rooms, and professors"),
                                   roundedTextFont(11, FontWeight::Medium), &AppPalette::secondaryInk, true);
    texts->addWidget(title);
    texts->addWidget(detail);
    header->addLayout(texts, 1);
    stack->addLayout(header);

    m_button = new FilledButton(
        QStringLiteral("doc.richtext.fill"), tr("Export and share PDF"), roundedTextFont(15, FontWeight::Bold),
        [] { return QColor(Qt::white); }, &prominentFill, 15, QMargins(16, 14, 16, 14));
    m_button->setObjectName(QStringLiteral("exportPDFButton"));
    m_button->setAccessibleDescription(tr("Opens the share sheet with a PDF copy of your timetable"));
    connect(m_button, &QAbstractButton::clicked, this, &ScheduleExportView::exportPDF);
    stack->addWidget(m_button);
}

// The next click writes the new export; files already saved are not touched.
void ScheduleExportView::setExport(SchedulePDFExport exportItem)
{
    m_export = std::move(exportItem);
}

// An empty chooser brings the file dialog back. This keeps the stored function callable, which the
// export step relies on when it calls it without a check.
void ScheduleExportView::setSaveLocationChooser(SaveLocationChooser chooser)
{
    m_chooser = chooser ? std::move(chooser) : SaveLocationChooser(&chooseWithDialog);
}

QString ScheduleExportView::suggestedPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt returns an empty string when it cannot determine the location; the home folder then keeps
    // the suggestion an absolute path.
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(SchedulePDFExport::suggestedFileName());
}

void ScheduleExportView::exportPDF()
{
    const QString path = m_chooser(this, suggestedPath());
    // An empty path means that the user cancelled, so it ends quietly without an alert.
    if (path.isEmpty())
        return;
    // The result holds the error text on failure and nothing on success, so a finished export
    // shows no message.
    const auto failure = m_export.write(path);
    if (!failure)
        return;
    // The alert lives on the heap because open() returns at once, before the user has answered. It
    // deletes itself on closing, so alerts do not pile up under the view after repeated failures.
    auto* alert = new QMessageBox(QMessageBox::Warning, tr("Export failed"), *failure, QMessageBox::Ok, this);
    alert->setObjectName(QStringLiteral("exportFailedAlert"));
    // Keeps Qt from reading the error text as rich text if it happens to contain angle brackets,
    // for instance from a file name.
    alert->setTextFormat(Qt::PlainText);
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}
