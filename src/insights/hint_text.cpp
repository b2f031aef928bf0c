/*
 * Turns a chat field's suggestion through a list of hints on a timer. start() cuts the header line
 * out of the statement, lets hintsFor() build the list from it and starts the timer, whose
 * timeouts run advance(). The list doubles as state: while m_hints is empty the object counts as
 * not started, and advance() and suggestions() depend on that.
 */
#include "insights/hint_text.h"

#include "profile/info_notifier.h"

HintText::HintText(QObject *parent)
    : QObject(parent)
    , m_text(baseHints().first()) {
    m_timer.setInterval(3000);
    connect(&m_timer, &QTimer::timeout, this, &HintText::advance);
}

void HintText::setInfo(InfoNotifier *info) {
    if (m_info == info)
        return;
    // A profile set after start() does not rebuild the hints, so it has to be set before.
    m_info = info;
    emit infoChanged();
}

void HintText::setInterval(int interval) {
    if (interval == m_timer.interval())
        return;
    m_timer.setInterval(interval);
    emit intervalChanged();
}

void HintText::start() {
    if (started())
        return;
    // Without a profile or statement this is the plain base list. It is never empty, so started()
    // is true from here on and a second call returns early. The text stays the first base hint
    // until one interval has passed.
    m_hints = hintsFor(statementHeader(m_info ? m_info->state().statementCsv : std::nullopt));
    emit hintsChanged();
    m_timer.start();
}

void HintText::advance() {
    if (m_hints.isEmpty())
        return;
    const qsizetype at = m_hints.indexOf(m_text);
    // The place is found by value: with 22 hints, index 21 gives 22 % 22 = 0. A text missing from
    // the list gives -1 and so also leads to index 0.
    m_text = m_hints.at((at + 1) % m_hints.size());
    emit textChanged();
}

std::optional<QString> HintText::statementHeader(const std::optional<QString> &statementCsv) {
    if (!statementCsv)
        return std::nullopt;
    const qsizetype end = statementCsv->indexOf(u'\n');
    // "a,b\n1,2" gives "a,b"; a statement without a line break is all header. An empty statement
    // gives an empty header, which matches no keyword.
    return end < 0 ? *statementCsv : statementCsv->first(end);
}

QStringList HintText::baseHints() {
    // Order and length matter: the first entry is the text shown before start(), and the first
    // three are the suggestions.
    return {
        tr("Help me understand budgeting."),
        tr("Describe the best practices for saving."),
        tr("Teach me the most important concepts about investing."),
        tr("Create a plan for a secure retirement."),
        tr("Which financial concepts I need to know by heart, please explain."),
        tr("Describe in detail the most important products and services that I should use."),
        tr("Calculate the 30-year loan payments for a $1M house, current interest rate is 7.36%."),
        tr("Help me create a financial plan. My short term financial goal is to save $10M. My long term "
           "financial goal is to save $1B. My current income is $1M. My current expenses are $50K. My "
           "current debt is $2K. My current investment portfolio is $5M. I am willing to take any risk "
           "to achieve the goals. I plan to retire in 15 years."),
        tr("Help me track my financial progress and identify areas where I can improve."),
        tr("Provide a detailed list of tasks that you can help me with."),
        tr("Help me count the number of past transactions."),
        tr("What is the total amount of money I have received?"),
        tr("What is the total amount of money that I have spent?"),
        tr("Calculate the ratio of money received vs. money spent."),
        tr("Can I continue to spend at this ratio, please explain."),
        tr("Analyze my transactions and suggest specific expenses that I can reduce or eliminate to "
           "ensure financial stability."),
        tr("Identify and list any recurring transactions and subscriptions."),
        tr("List the approximate business day of the month on which I should expect to pay any "
           "recurring transactions and subscriptions."),
        tr("What is the latest running balance for each account?"),
        tr("Calculate my net worth based on the latest running balance."),
        tr("Calculate my daily net worth based on the date and running balance."),
        tr("Analyze the amount, running balance, date, description, category, counter party and counter "
           "party type to classify each transaction into a need, want and goal. Use the classification "
           "to create a budget."),
    };
}

QStringList HintText::hintsFor(const std::optional<QString> &header) {
    QStringList hints = baseHints();
    if (!header)
        return hints;
    const QString lower = header->toLower();
    static const QStringList keywords{QStringLiteral("location"), QStringLiteral("country"),
                                      QStringLiteral("address"), QStringLiteral("city"),
                                      QStringLiteral("tag")};
    // Searches the whole line without splitting it into columns, so "Merchant City" and "Tags"
    // both count.
    const bool extra =
        std::any_of(keywords.begin(), keywords.end(), [&](const QString &k) { return lower.contains(k); });
    if (extra) {
        // Appended, so the base hints keep their indexes and the suggestions stay the same after
        // start().
        hints << tr("What is the total amount of expenses by location?")
              << tr("Help me analyze my budget by needs, wants and goals.")
              << tr("What are your key insights after analyzing my transactions? Any concerns? "
                    "Suggestions? Immediate actions that I need to take?");
    }
    return hints;
}

QStringList HintText::suggestions() const {
    constexpr qsizetype shown = 3;
    // first() needs at least three entries, which both lists have.
    return (m_hints.isEmpty() ? baseHints() : m_hints).first(shown);
}
