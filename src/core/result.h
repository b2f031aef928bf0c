#pragma once

#include <QString>

#include <optional>
#include <utility>

// The failure half of an operation's outcome: a message fit to log or show (never a secret),
// plus whatever machine-readable detail the peer gave.
struct Failure {
    QString message;
    QString code;       // peer's error code when it sent one ("PGRST100", "invalid_credentials", ...)
    int httpStatus = 0; // 0 when no HTTP answer arrived (network error, deadline)

    [[nodiscard]] bool operator==(const Failure &) const = default;
};

// Either a value or a Failure; the outcome type of every asynchronous service call.
template<class T> class Result {
public:
    Result(T value)
        : m_value(std::move(value)) {}
    Result(Failure failure)
        : m_failure(std::move(failure)) {}

    [[nodiscard]] bool ok() const { return m_value.has_value(); }
    [[nodiscard]] const T &value() const { return *m_value; }
    [[nodiscard]] T &value() { return *m_value; }
    [[nodiscard]] const Failure &failure() const { return m_failure; }

private:
    std::optional<T> m_value;
    Failure m_failure;
};

struct Done {
    bool operator==(const Done &) const = default;
};
