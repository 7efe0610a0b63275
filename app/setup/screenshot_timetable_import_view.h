#pragma once
// Importing the registered timetable from a screenshot of the registrar's weekly grid: the
// student picks a picture, its text is read on this computer, and every course found is listed
// with its suggested section for review. A confident match counts as confirmed; the others wait
// until the student picks a section. Save hands the chosen sections over once every match is
// confirmed and nothing collides.
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>
#include <QWidget>
#include <functional>
#include <optional>
#include <variant>

#include <qcoro/qcorotask.h>

#include "catalog/course.h"
#include "catalog/saved_schedule.h"
#include "setup/timetable_screenshot_recognizer.h"

class CourseOptionPickerRow;
class ImportFlowHeader;
class QAbstractButton;
class QVBoxLayout;
class SymbolBadge;
class ThemedLabel;
class WideActionButton;

class ScreenshotTimetableImportView : public QWidget {
    Q_OBJECT
public:
    // Reads the courses of one picture; by default the on-device recognizer (tests pass their own).
    using Recognizer = std::function<QCoro::Task<TimetableScreenshotRecognition>(QByteArray, QList<Course>)>;
    // Asks the student for one image file, starting in `folder`; empty when cancelled. Gives the
    // chooser's own failure text as an error.
    using FileChoice = std::variant<QString, TimetableScreenshotRecognitionFailure>;
    using FileChooser = std::function<FileChoice(QWidget* parent, const QString& folder)>;

    // Files larger than this are not read: no screenshot comes near it.
    static constexpr qint64 kMaxImageFileBytes = 64 * 1024 * 1024;

    ScreenshotTimetableImportView(const QList<Course>& courses, std::function<void()> onBack,
                                  std::function<void(const QList<ScheduledCourseChoice>&)> onSave, QWidget* parent = nullptr);

    void setRecognizer(Recognizer recognizer) { m_recognizer = std::move(recognizer); }
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    // The two routes to a picture once a file is known: the photo card (the Pictures folder; the
    // file already chosen there starts nothing) and the Files button.
    void choosePhoto(const QString& path);
    void chooseFile(const QString& path);
    // The Files chooser itself failed: its message is shown, nothing else changes.
    void fileChooserFailed(const QString& message);

    // The screen's state and what it derives from it.
    bool isRecognizing() const { return m_isRecognizing; }
    std::optional<QString> recognitionError() const { return m_recognitionError; }
    const QList<TimetableScreenshotMatch>& matches() const { return m_matches; }
    const QHash<QString, QString>& selectedOptionIDs() const { return m_selectedOptionIDs; }
    const QSet<QString>& confirmedCourseIDs() const { return m_confirmedCourseIDs; }
    QList<ScheduledCourseChoice> choices() const;
    QSet<QString> conflicts() const;
    bool canSave() const;
    bool hasPreview() const { return !m_selectedImage.isNull(); }

    // For tests: the parts a student acts on and reads.
    QAbstractButton* photoButton() const { return m_photoButton; }
    QAbstractButton* filesButton() const { return m_filesButton; }
    WideActionButton* saveButton() const { return m_save; }
    ImportFlowHeader* header() const { return m_header; }
    QString photoCardTitle() const;
    QString photoCardSymbol() const;
    // "Reading your timetable", the error message, "Ready to scan" or "REVIEW MATCHES".
    QString statusTitle() const;
    QString hintText() const;  // empty when no hint is shown
    QStringList matchStatusTexts() const;
    QList<CourseOptionPickerRow*> reviewRows() const;

signals:
    // A run ended (successfully or not) and the screen shows its outcome.
    void recognitionFinished();

private:
    using Loaded = std::variant<QByteArray, TimetableScreenshotRecognitionFailure>;
    // Asks for a file starting in `folder` and hands a chosen path on; a failing chooser shows
    // its message.
    void askForFile(QStandardPaths::StandardLocation folder, const std::function<void(const QString&)>& chosen);
    void startRun(std::function<Loaded()> load);
    static QCoro::Task<> run(QPointer<ScreenshotTimetableImportView> view, quint64 generation,
                             std::function<Loaded()> load, Recognizer recognizer, QList<Course> courses);
    void finishRun(const TimetableScreenshotRecognition& outcome);
    void failRun(const QString& message);
    // Where the keyboard goes once a run has ended.
    void focusAfterRun();
    void confirm(const Course& course, const CourseOption& option);
    void rebuildStatus();
    void refreshChrome();

    QList<Course> m_courses;
    std::function<void()> m_onBack;
    std::function<void(const QList<ScheduledCourseChoice>&)> m_onSave;
    Recognizer m_recognizer;
    FileChooser m_chooseFile;

    // Screen state; starts empty each time the screen is shown.
    std::optional<QString> m_selectedPhotoItem;
    QImage m_selectedImage;
    QList<TimetableScreenshotMatch> m_matches;
    QHash<QString, QString> m_selectedOptionIDs;
    QSet<QString> m_confirmedCourseIDs;
    bool m_isRecognizing = false;
    std::optional<QString> m_recognitionError;
    // A result is applied only while its run is the newest one and the screen still exists.
    quint64 m_generation = 0;

    ImportFlowHeader* m_header = nullptr;
    QAbstractButton* m_photoButton = nullptr;
    SymbolBadge* m_photoSymbol = nullptr;
    ThemedLabel* m_photoTitle = nullptr;
    QAbstractButton* m_filesButton = nullptr;
    QWidget* m_preview = nullptr;
    QWidget* m_statusBox = nullptr;
    QVBoxLayout* m_status = nullptr;
    QString m_statusTitle;
    ThemedLabel* m_hint = nullptr;
    QList<CourseOptionPickerRow*> m_rows;
    QList<ThemedLabel*> m_matchStatus;
    WideActionButton* m_save = nullptr;
};
