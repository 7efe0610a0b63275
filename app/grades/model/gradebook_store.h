#pragma once
// The four gradebooks in the user-defaults store: each record's JSON text under its own key.
// Every writer (the screens, sync's write-back) goes through the same store, whose
// changed(key) this turns into changed(course), so an open screen follows a write from outside.
#include <QObject>
#include <QString>
#include <functional>

#include "grades/model/cs35_gradebook.h"
#include "grades/model/gradebook_update.h"
#include "grades/model/weighted_gradebooks.h"
#include "platform/defaults/user_defaults.h"

// The key a course's gradebook is stored under.
QString gradebookKey(SupportedGradeCourse course);

// Reads the record stored under its key: the tolerant reader, afresh on every call.
template <typename Book> Book readGradebook(const platform::UserDefaults& defaults)
{
    return Book::decode(defaults.string(Book::key()));
}

// Stores the record's text under its key. A stored value that does not read (a text the strict
// reader rejects, or a value that is not text at all, such as a list left by a hand edit) is kept
// first under key + ".unreadable"; a record that cannot be written leaves the stored value as it
// was (false). Writing the text already stored changes nothing and signals nothing.
template <typename Book> bool writeGradebook(platform::UserDefaults& defaults, const Book& book)
{
    const auto text = book.encode();
    if (!text)
        return false;
    defaults.storeRecordText(Book::key(), *text,
        [](const QString& stored) { return Book::decodeStrict(stored).has_value(); });
    return true;
}

// The four gradebooks as a screen reaches them: a binding per course, and a way to hear that a
// course's stored text changed, whoever wrote it. `subscribe` keeps calling `onChange` for as
// long as `context` lives.
struct GradebookBindings {
    GradebookBinding<CS35Gradebook> cs35;
    GradebookBinding<Math27Gradebook> math27;
    GradebookBinding<Econ001Gradebook> econ001;
    GradebookBinding<Philosophy001TGradebook> phil001t;
    std::function<void(QObject* context, std::function<void(SupportedGradeCourse)> onChange)> subscribe;
};

class GradebookStore : public QObject {
    Q_OBJECT
public:
    explicit GradebookStore(platform::UserDefaults& defaults, QObject* parent = nullptr);

    platform::UserDefaults& defaults() const { return *m_defaults; }

    template <typename Book> Book read() const { return readGradebook<Book>(*m_defaults); }
    template <typename Book> bool write(const Book& book) { return writeGradebook(*m_defaults, book); }
    // A binding that reads and writes through this store; valid while the store lives.
    template <typename Book> GradebookBinding<Book> binding()
    {
        return { [this] { return read<Book>(); }, [this](const Book& book) { write(book); } };
    }

    // The four bindings over this store and its change signal; valid while the store lives.
    GradebookBindings bindings();

signals:
    // The stored text of a course's gradebook changed, by whichever writer.
    void changed(SupportedGradeCourse course);

private:
    platform::UserDefaults* m_defaults;
};
