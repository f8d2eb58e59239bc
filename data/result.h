#pragma once
// The one error convention of the core: a value or an Error. Nothing below the
// windows shows a dialog; the caller turns an Error into the message box.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <variant>

namespace velmora {

struct Error {
    // The message as the program writes it, in Spanish, before translation; may hold
    // %1..%n filled from args after translation ("No se encuentra el archivo %1.").
    QString text;
    QStringList args;
    // The failing layer's own words (the database's error, errno text...), shown
    // after the message and never translated.
    QString detail;
    // Position for parsers and scripts; 0 when not applicable.
    int line = 0;
    int column = 0;

    Error() = default;
    explicit Error(QString t, QStringList a = {}, QString d = {})
        : text(std::move(t)), args(std::move(a)), detail(std::move(d)) {}

    static Error at(QString t, int line, int column, QStringList a = {}) {
        Error e(std::move(t), std::move(a));
        e.line = line;
        e.column = column;
        return e;
    }

    // The text the user reads: translated message with its arguments, then the detail.
    QString message(const std::function<QString(const QString&)>& localize = {}) const {
        QString m = localize ? localize(text) : text;
        for (const QString& a : args)
            m = m.arg(a);
        if (!detail.isEmpty())
            m = m.isEmpty() ? detail : m + QStringLiteral("\n") + detail;
        return m;
    }
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_v(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_v(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_v.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(m_v); }
    const T& value() const& { return std::get<0>(m_v); }
    T&& value() && { return std::get<0>(std::move(m_v)); }
    T valueOr(T fallback) const { return ok() ? std::get<0>(m_v) : std::move(fallback); }
    T* operator->() { return &std::get<0>(m_v); }
    const T* operator->() const { return &std::get<0>(m_v); }
    T& operator*() & { return std::get<0>(m_v); }
    const T& operator*() const& { return std::get<0>(m_v); }

    const Error& error() const { return std::get<1>(m_v); }

private:
    std::variant<T, Error> m_v;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)) {}
    static Result success() { return {}; }

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *m_error; }

private:
    std::optional<Error> m_error;
};

using Status = Result<void>;

} // namespace velmora
