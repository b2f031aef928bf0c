#pragma once

#include "core/async_value.h"

#include <QList>

#include <algorithm>
#include <utility>

// Page arithmetic of the offer feeds: a page at offset o asks for rows o to o + 10 (11 rows), the
// next page starts at o + 11, and more rows may follow when a page brought at least 10.
inline constexpr int offerPageSize = 11;
inline constexpr int offerPageStep = 11;
inline constexpr int offerPageFullAt = 10;

[[nodiscard]] constexpr bool pageHasMore(qsizetype rowCount) {
    return rowCount >= offerPageFullAt;
}

// Paging position of a feed: `offset` is the first row of the last page loaded for the shown
// category; `hasMore` whether that page was full enough that more rows may follow.
struct PaginatedState {
    int offset = 0;
    bool hasMore = false;

    [[nodiscard]] bool operator==(const PaginatedState &) const = default;
};

// A data value whose next page is loading. Readers of the data get `value` unchanged;
// isLoadingNextPage() is true exactly for such a value.
template<class T> [[nodiscard]] AsyncValue<T> AsyncPaginating(T value) {
    return AsyncValue<T>::paginating(std::move(value));
}

// A map that keeps its keys in insertion order: the order in which categories were first loaded.
// Replacing the value of a key keeps the key's place.
template<class K, class V> class CategoryMap {
public:
    using Entry = std::pair<K, V>;

    [[nodiscard]] const V *find(K key) const {
        const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                     [key](const Entry &e) { return e.first == key; });
        return it == m_entries.end() ? nullptr : &it->second;
    }
    [[nodiscard]] bool contains(K key) const { return find(key) != nullptr; }
    [[nodiscard]] V value(K key, const V &fallback = V()) const {
        const V *v = find(key);
        return v ? *v : fallback;
    }
    // A copy in which `key` maps to `value`.
    [[nodiscard]] CategoryMap inserted(K key, V value) const {
        CategoryMap copy = *this;
        for (auto &entry : copy.m_entries) {
            if (entry.first == key) {
                entry.second = std::move(value);
                return copy;
            }
        }
        copy.m_entries.append({key, std::move(value)});
        return copy;
    }

    [[nodiscard]] QList<K> keys() const {
        QList<K> out;
        for (const auto &e : m_entries)
            out.append(e.first);
        return out;
    }
    [[nodiscard]] const QList<Entry> &entries() const { return m_entries; }
    [[nodiscard]] qsizetype size() const { return m_entries.size(); }
    [[nodiscard]] bool isEmpty() const { return m_entries.isEmpty(); }
    [[nodiscard]] auto begin() const { return m_entries.begin(); }
    [[nodiscard]] auto end() const { return m_entries.end(); }

    [[nodiscard]] bool operator==(const CategoryMap &) const = default;

private:
    QList<Entry> m_entries;
};
