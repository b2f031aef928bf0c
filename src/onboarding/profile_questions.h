#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "profile/account_enums.h"

#include <functional>
#include <optional>

struct InfoState;

class AppRouter;
class ErrorReporter;
class InfoNotifier;
class InfoPager;

Q_MOC_INCLUDE("navigation/router.h")
Q_MOC_INCLUDE("onboarding/info_pager.h")
Q_MOC_INCLUDE("profile/info_notifier.h")
Q_MOC_INCLUDE("core/error_reporter.h")

// What every question section works with: the profile it stores answers in, the pager it moves on with
// (its nextPage is the sections' "next page" action) and the notice area.
class QuestionSection : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(InfoNotifier *profile READ profile WRITE setProfile NOTIFY profileChanged REQUIRED)
    Q_PROPERTY(InfoPager *pager MEMBER m_pager NOTIFY pagerChanged REQUIRED)
    Q_PROPERTY(ErrorReporter *notices MEMBER m_notices NOTIFY noticesChanged)

public:
    using QObject::QObject;

    [[nodiscard]] InfoNotifier *profile() const { return m_profile; }
    void setProfile(InfoNotifier *profile);

signals:
    void profileChanged();
    void pagerChanged();
    void noticesChanged();
    // The stored profile changed (or a new one was set).
    void answersChanged();

protected:
    // Applies `change` to the stored profile (which saves it). False without a profile or when saving failed.
    bool store(const std::function<void(InfoState &)> &change);
    void nextPage();
    void notify(const QString &notice);

    QPointer<InfoNotifier> m_profile;
    QPointer<InfoPager> m_pager;
    QPointer<ErrorReporter> m_notices;
};

// "My first name is": the field starts with the stored name; confirming validates and stores.
class NameQuestion : public QuestionSection {
    Q_OBJECT
    QML_ELEMENT
    // The stored name, the field's first text ("" when none).
    Q_PROPERTY(QString storedName READ storedName NOTIFY profileChanged)
    // Shown under the field after a refused confirm; "" otherwise.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    using QuestionSection::QuestionSection;

    [[nodiscard]] QString storedName() const;
    [[nodiscard]] QString errorText() const { return m_errorText; }

    // "Continue" or Enter: an empty text shows "Please enter your name" and stays; any other text, spaces
    // included, is stored as the name and the pager moves on.
    Q_INVOKABLE bool confirm(const QString &text);

signals:
    void errorTextChanged();

private:
    QString m_errorText;
};

// The two sections of plain answer buttons: "This is my" and "Do you have a bank account?".
class AnswerButtons : public QuestionSection {
    Q_OBJECT
    QML_ELEMENT
public:
    using QuestionSection::QuestionSection;

    // Stores the customer type by its value name ("business", "personal", "student") and moves on.
    Q_INVOKABLE bool chooseAccountType(const QString &valueName);
    // "Yes" stores the answer and clears the checking/savings choice; "No" stores it and clears the
    // granular type, the account name and the statement. Then moves on to the chosen branch.
    Q_INVOKABLE void answerBankAccount(bool hasBankAccount);
};

// The granular account types of one category, in declaration order, by their labels.
class AccountTypeListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its section")
public:
    enum Role { LabelRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    // The entries of `category`; none without one. A new category rebuilds the list.
    void setCategory(std::optional<BankAccounts> category);
    [[nodiscard]] std::optional<BankAccountTypeLevel5> valueAt(int row) const;
    // Row of `value`, or -1 when it is not among the entries.
    [[nodiscard]] int rowOf(std::optional<BankAccountTypeLevel5> value) const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    std::optional<BankAccounts> m_category;
    QList<BankAccountTypeLevel5> m_values;
};

// The asset/liability choice and "Continue" that both branch sections share.
class CategoryQuestion : public QuestionSection {
    Q_OBJECT
    QML_ANONYMOUS
    // The stored category: 0 asset, 1 liability, -1 none. Notifies only when it changes.
    Q_PROPERTY(int category READ category NOTIFY categoryChanged)

public:
    explicit CategoryQuestion(QObject *parent = nullptr);

    [[nodiscard]] int category() const;
    // Stores the category (and nothing else). An empty choice (-1) is ignored.
    Q_INVOKABLE void chooseCategory(int category);
    // "Continue": without both answers shows "Please select both options" and stays.
    Q_INVOKABLE bool confirm();

signals:
    void categoryChanged();

protected:
    [[nodiscard]] virtual bool typeChosen() const = 0;
    virtual void proceed() = 0;

private:
    int m_notifiedCategory = -1;
};

// "Create account": category and granular account type.
class CreateAccountQuestion : public CategoryQuestion {
    Q_OBJECT
    QML_ELEMENT
    // The types of the stored category; rebuilt only when the category changes (before categoryChanged
    // reaches QML, so a menu made anew on that signal sees the new entries).
    Q_PROPERTY(AccountTypeListModel *accountTypes READ accountTypes CONSTANT)
    // Row of the stored type among accountTypes; -1 when none is stored or it is of the other category.
    Q_PROPERTY(int accountTypeIndex READ accountTypeIndex NOTIFY answersChanged)
    // What the menu shows: the label of the stored type when it is among the entries, else "".
    Q_PROPERTY(QString accountTypeLabel READ accountTypeLabel NOTIFY answersChanged)

public:
    explicit CreateAccountQuestion(QObject *parent = nullptr);

    [[nodiscard]] AccountTypeListModel *accountTypes() { return &m_types; }
    [[nodiscard]] int accountTypeIndex() const;
    [[nodiscard]] QString accountTypeLabel() const;
    // Stores the type at `row` of accountTypes. An empty choice (-1) is ignored.
    Q_INVOKABLE void chooseAccountType(int row);

protected:
    [[nodiscard]] bool typeChosen() const override;
    void proceed() override;

private:
    AccountTypeListModel m_types;
};

// "Let's find the best account for your needs": category and checking or savings.
class FindBankQuestion : public CategoryQuestion {
    Q_OBJECT
    QML_ELEMENT
    // Finishing goes to the welcome route, which leads on when the profile is complete.
    Q_PROPERTY(AppRouter *router MEMBER m_router NOTIFY routerChanged REQUIRED)
    // "Checking", "Savings": the value names, capitalised, in declaration order.
    Q_PROPERTY(QStringList bankAccountTypes READ bankAccountTypes CONSTANT)
    // Row of the stored checking/savings choice; -1 when none.
    Q_PROPERTY(int bankAccountTypeIndex READ bankAccountTypeIndex NOTIFY answersChanged)
    // What the menu shows: "Checking", "Savings", or "" when none is stored.
    Q_PROPERTY(QString bankAccountTypeLabel READ bankAccountTypeLabel NOTIFY answersChanged)

public:
    using CategoryQuestion::CategoryQuestion;

    [[nodiscard]] static QStringList bankAccountTypes();
    [[nodiscard]] int bankAccountTypeIndex() const;
    [[nodiscard]] QString bankAccountTypeLabel() const;
    // Stores checking (0) or savings (1). An empty choice (-1) is ignored.
    Q_INVOKABLE void chooseBankAccountType(int row);

signals:
    void routerChanged();

protected:
    [[nodiscard]] bool typeChosen() const override;
    void proceed() override;

private:
    QPointer<AppRouter> m_router;
};
