#pragma once
// The one failure type of planner sync: every case carries the text shown to the user.
#include <QString>
#include <optional>
#include <utility>
#include <variant>

class SyncFailure {
public:
    enum class Case {
        message,
        retryLater,
        invalidData,
        newerFormat,
        tooLarge,
        conflict,
        privateRepositoryRequired,
        credentials,
        configuration,
        accountChanged,
    };

    static SyncFailure message(QString text) { return SyncFailure(Case::message, std::move(text)); }
    static SyncFailure retryLater(QString text, double seconds)
    {
        return SyncFailure(Case::retryLater, std::move(text), seconds);
    }
    static SyncFailure invalidData() { return SyncFailure(Case::invalidData); }
    static SyncFailure newerFormat() { return SyncFailure(Case::newerFormat); }
    static SyncFailure tooLarge() { return SyncFailure(Case::tooLarge); }
    static SyncFailure conflict() { return SyncFailure(Case::conflict); }
    static SyncFailure privateRepositoryRequired() { return SyncFailure(Case::privateRepositoryRequired); }
    static SyncFailure credentials() { return SyncFailure(Case::credentials); }
    static SyncFailure configuration() { return SyncFailure(Case::configuration); }
    static SyncFailure accountChanged() { return SyncFailure(Case::accountChanged); }

    Case kind() const { return m_case; }
    // The payload of `message` and `retryLater`; empty for the other cases.
    const QString& text() const { return m_text; }
    // How long `retryLater` asks to wait; 0 for the other cases.
    double seconds() const { return m_seconds; }
    // The user text; never empty for the fixed cases.
    QString errorDescription() const;

    friend bool operator==(const SyncFailure&, const SyncFailure&) = default;

private:
    explicit SyncFailure(Case c, QString text = {}, double seconds = 0)
        : m_case(c), m_text(std::move(text)), m_seconds(seconds)
    {
    }

    Case m_case;
    QString m_text;
    double m_seconds = 0;
};

// A value or the failure that prevented it.
template <typename T = void>
class SyncResult {
public:
    SyncResult(T value) : m_state(std::move(value)) {}
    SyncResult(SyncFailure failure) : m_state(std::move(failure)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return std::get<0>(m_state); }
    T& value() & { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    const SyncFailure& failure() const { return std::get<1>(m_state); }

private:
    std::variant<T, SyncFailure> m_state;
};

template <>
class SyncResult<void> {
public:
    SyncResult() = default;
    SyncResult(SyncFailure failure) : m_failure(std::move(failure)) {}

    bool ok() const { return !m_failure.has_value(); }
    explicit operator bool() const { return ok(); }
    const SyncFailure& failure() const { return *m_failure; }

private:
    std::optional<SyncFailure> m_failure;
};
