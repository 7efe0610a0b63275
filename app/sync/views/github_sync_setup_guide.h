#pragma once
// The GitHub setup guide: four numbered steps (a private repository, a fine-grained token, the
// connection fields, further devices), troubleshooting that starts collapsed, and links to
// GitHub's documentation. Read-only; it touches no sync state. Shown window-modal; "Done" or Esc
// closes it.
#include <QDialog>

class QAbstractButton;
class QWidget;

class GitHubSyncSetupGuide : public QDialog {
    Q_OBJECT
public:
    explicit GitHubSyncSetupGuide(QWidget* parent = nullptr);

    // The widest the column of steps gets; wider windows centre it.
    static constexpr int kMaximumContentWidth = 680;

    QWidget* content() const { return m_content; }
    bool isTroubleshootingExpanded() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_content = nullptr;
    QAbstractButton* m_disclosure = nullptr;
    QWidget* m_help = nullptr;
};
