/*
 * Decides whether a window may close while its store still holds unwritten changes. Each round of
 * a loop first tries to write and, if that fails, builds a fresh message box from the store's
 * present keys and cause. The store can also end the question itself through its signal while the
 * box is open.
 */
#include "shell/unsaved_changes_prompt.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include "platform/defaults/user_defaults.h"
#include "shell/planner_texts.h"

namespace {

// The write is tried only when something is unsaved, so a store with nothing pending is left
// alone.
bool allStored(platform::UserDefaults& store)
{
    return !store.hasUnsavedChanges() || store.retryWrite();
}

QString tr(const char* text)
{
    return QCoreApplication::translate("UnsavedChanges", text);
}

}  // namespace

bool confirmClosingWithUnsavedChanges(QWidget* window, platform::UserDefaults& store)
{
    while (!allStored(store)) {
        const QStringList keys = store.unsavedKeys();
        // When the store reports no cause, the prompt still gets a failure that carries the file's
        // path.
        const platform::StoreFailure failure = store.unsavedCause().value_or(platform::StoreFailure{0, store.filePath()});
        const UnsavedChangesPrompt words = unsavedChangesPrompt(keys, failure);
        QMessageBox box(QMessageBox::Warning, QStringLiteral("TamberPlan"), words.text, QMessageBox::NoButton, window);
        box.setObjectName(QStringLiteral("unsavedChangesPrompt"));
        box.setTextFormat(Qt::PlainText);
        box.setInformativeText(words.detail);
        QPushButton* retry = box.addButton(tr("Try Again"), QMessageBox::AcceptRole);
        retry->setObjectName(QStringLiteral("unsavedChanges.tryAgain"));
        QPushButton* discard = box.addButton(tr("Quit Without Saving"), QMessageBox::DestructiveRole);
        discard->setObjectName(QStringLiteral("unsavedChanges.quitWithoutSaving"));
        QPushButton* cancel = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
        cancel->setObjectName(QStringLiteral("unsavedChanges.cancel"));
        box.setDefaultButton(retry);
        box.setEscapeButton(cancel);
        // The store keeps trying on its own: once it has written everything, there is nothing
        // left to ask about, and the close goes on.
        const QMetaObject::Connection stored =
            QObject::connect(&store, &platform::UserDefaults::writeStateChanged, &box, [&box, &store] {
                // Ends exec() without a clicked button, so the checks below fall through to the
                // loop's condition, which then finds nothing unsaved.
                if (!store.hasUnsavedChanges())
                    box.done(QMessageBox::Ok);
            });
        box.exec();
        // Cut before the store is used again, so that a later signal cannot finish a box that
        // already has its answer.
        QObject::disconnect(stored);
        if (box.clickedButton() == discard) {
            store.discardUnsavedChanges();
            return true;
        }
        // Try Again returns to the loop's condition, which does the writing. Any other end of the
        // box refuses the close only while changes are still unsaved.
        if (box.clickedButton() != retry && store.hasUnsavedChanges())
            return false;
    }
    return true;
}
