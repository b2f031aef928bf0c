#pragma once

#include "backend/postgrest_query.h"
#include "backend/supabase_client.h"
#include "core/async_value.h"
#include "core/logging.h"
#include "offers/models.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <algorithm>

// What QML sees of a category list (`Deposits.categories`, `Credits.categories`).
class OfferCategories : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the application container")
    // The list is loading.
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    // The list failed (request error or a text that names no category); it is not retried.
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    // The list holds data.
    Q_PROPERTY(bool hasData READ hasData NOTIFY stateChanged)
    // The categories (offerCategoryInfo values) in declaration order, repeats kept.
    Q_PROPERTY(QVariantList categories READ categories NOTIFY stateChanged)
    // The same with each category once: one chip per category.
    Q_PROPERTY(QVariantList distinctCategories READ distinctCategories NOTIFY stateChanged)
public:
    using QObject::QObject;

    [[nodiscard]] bool isLoading() const { return m_loading; }
    [[nodiscard]] bool hasError() const { return m_error; }
    [[nodiscard]] bool hasData() const { return !m_loading && !m_error; }
    [[nodiscard]] QVariantList categories() const { return m_categories; }
    [[nodiscard]] QVariantList distinctCategories() const;

signals:
    void stateChanged();

protected:
    void publish(bool loading, bool error, QVariantList categories);

private:
    bool m_loading = true;
    bool m_error = false;
    QVariantList m_categories;
};

// The rows' category texts in `column` as values of E, sorted by declaration index (stable,
// repeats kept). Fails when a row has no text there or a text names no value (exact match).
template<class E>
[[nodiscard]] Result<QList<E>> categoriesFromRows(const QJsonArray &rows, const QString &column) {
    QList<E> out;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonValue text = rows[i].toObject().value(column);
        if (!text.isString())
            return Failure{QStringLiteral("Row %1 has no category text in \"%2\".").arg(i).arg(column),
                           QStringLiteral("decode")};
        const auto value = enumFromName<E>(text.toString());
        if (!value)
            return Failure{QStringLiteral("Row %1 names no %2 value.")
                               .arg(i)
                               .arg(QLatin1String(EnumTraits<E>::typeName)),
                           QStringLiteral("decode")};
        out.append(*value);
    }
    std::stable_sort(out.begin(), out.end());
    return out;
}

// The categories the backend offers, read once from `table` when made and kept for the life of
// the app, data or error alike.
template<class E> class CategoryListProvider final : public OfferCategories {
public:
    CategoryListProvider(SupabaseClient &client, const QString &table, const QString &column,
                         QObject *parent = nullptr)
        : OfferCategories(parent) {
        client.selectRows(table, PostgrestQuery::selectAll().toUrlQuery(), this,
                          [this, table, column](Result<QJsonArray> rows) {
                              Result<QList<E>> list = rows.ok() ? categoriesFromRows<E>(rows.value(), column)
                                                                : Result<QList<E>>(rows.failure());
                              if (!list.ok()) {
                                  qCWarning(lcFeeds).noquote()
                                      << "category list of" << table << "failed:" << list.failure().message;
                                  setValue(AsyncValue<QList<E>>::error(list.failure()));
                                  return;
                              }
                              setValue(AsyncValue<QList<E>>::data(list.value()));
                          });
    }

    [[nodiscard]] const AsyncValue<QList<E>> &state() const { return m_value; }

private:
    void setValue(AsyncValue<QList<E>> value) {
        m_value = std::move(value);
        QVariantList infos;
        if (const auto &list = m_value.valueOrPrevious()) {
            for (const E category : *list)
                infos.append(QVariant::fromValue(OfferCategoryInfo::of(category)));
        }
        publish(m_value.isLoading(), m_value.hasError(), std::move(infos));
    }

    AsyncValue<QList<E>> m_value;
};

using DepositCategoriesProvider = CategoryListProvider<SupabaseDepositsCategory>;
using CreditCategoriesProvider = CategoryListProvider<SupabaseCreditCategory>;
