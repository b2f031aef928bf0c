#pragma once

#include "core/result.h"

#include <optional>
#include <utility>

// State of a holder whose value comes from a request: loading, data or error.
// A loading or error value keeps the data it had before, if any. A data value may also be
// "paginating": its data is current and the next page is on its way.
template<class T> class AsyncValue {
public:
    enum class Kind { Loading, Data, Error };

    AsyncValue() = default; // loading, no data

    static AsyncValue loading(std::optional<T> previous = std::nullopt) {
        AsyncValue v;
        v.m_kind = Kind::Loading;
        v.m_data = std::move(previous);
        return v;
    }
    static AsyncValue data(T value) {
        AsyncValue v;
        v.m_kind = Kind::Data;
        v.m_data = std::move(value);
        return v;
    }
    // Data whose next page is loading.
    static AsyncValue paginating(T value) {
        AsyncValue v = data(std::move(value));
        v.m_paginating = true;
        return v;
    }
    static AsyncValue error(Failure failure, std::optional<T> previous = std::nullopt) {
        AsyncValue v;
        v.m_kind = Kind::Error;
        v.m_failure = std::move(failure);
        v.m_data = std::move(previous);
        return v;
    }

    // This value turned loading, keeping its data.
    [[nodiscard]] AsyncValue toLoading() const { return loading(m_data); }
    // This value turned to an error, keeping its data.
    [[nodiscard]] AsyncValue toError(Failure failure) const { return error(std::move(failure), m_data); }

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] bool isLoading() const { return m_kind == Kind::Loading; }
    [[nodiscard]] bool hasError() const { return m_kind == Kind::Error; }
    [[nodiscard]] bool isData() const { return m_kind == Kind::Data; }
    [[nodiscard]] bool isLoadingNextPage() const { return m_kind == Kind::Data && m_paginating; }

    // The data, or the data a loading or error value kept.
    [[nodiscard]] bool hasValue() const { return m_data.has_value(); }
    [[nodiscard]] const std::optional<T> &valueOrPrevious() const { return m_data; }
    // The data only while this is a data value (paginating included).
    [[nodiscard]] const T *currentValue() const { return isData() && m_data ? &*m_data : nullptr; }
    [[nodiscard]] const Failure &failure() const { return m_failure; }

    [[nodiscard]] bool operator==(const AsyncValue &) const = default;

private:
    Kind m_kind = Kind::Loading;
    bool m_paginating = false;
    std::optional<T> m_data;
    Failure m_failure;
};
