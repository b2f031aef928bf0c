#include "statement/sensitive_cells.h"

#include <QCoreApplication>
#include <QStringList>
#include <QVarLengthArray>

#include <algorithm>
#include <array>

namespace sensitivecells {

namespace {

constexpr qsizetype shortestCard = 13;
constexpr qsizetype longestCard = 19;
constexpr qsizetype shortestIban = 15;
constexpr qsizetype longestIban = 34;

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
bool isLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isAlnum(char16_t c) {
    return isDigit(c) || isLetter(c);
}

// A match in the text: [begin, end) is replaced by the masked form of its last four characters.
struct Match {
    qsizetype begin = 0;
    qsizetype end = 0;
    char16_t lastFour[4] = {};
};

// One run of digits of a candidate card number, between separators: [begin, end).
struct Group {
    qsizetype begin;
    qsizetype end;
};

int letterValue(char16_t c) {
    return (c | 0x20) - u'a' + 10;
}

// An IBAN starting at `start` (two letters then two digits, not after a letter or digit): its groups
// of letters and digits joined by single spaces. The longest run of whole groups that is a valid
// IBAN wins, so words after it ("DE89 3704 0044 0532 0130 00 Rent") are not taken in. The mod-97
// remainder is carried along the characters, so each group end costs a few steps.
bool findIban(const char16_t *t, qsizetype n, qsizetype start, Match &match) {
    const int check = (t[start + 2] - u'0') * 10 + (t[start + 3] - u'0');
    if (check < 2 || check > 98)
        return false;
    // The country code and check digits count at the end, as six more digits after the rest.
    const quint64 head = quint64(letterValue(t[start])) * 10'000 + quint64(letterValue(t[start + 1])) * 100 + quint64(check);
    const auto withHead = [head](quint64 remainder) { return (remainder * 1'000'000 + head) % 97; };
    // The remainder is carried wide and reduced modulo 97 only when it grows large and at group
    // ends, where it is checked.
    quint64 wide = 0;
    qsizetype count = 4;
    char16_t last[4] = {t[start], t[start + 1], t[start + 2], t[start + 3]};
    bool found = false;
    qsizetype p = start + 4;
    for (;;) {
        while (p < n && isAlnum(t[p]) && count < longestIban + 1) {
            const char16_t c = t[p];
            wide = isDigit(c) ? wide * 10 + (c - u'0') : wide * 100 + quint64(letterValue(c));
            if (wide >= (quint64(1) << 56))
                wide %= 97;
            last[count % 4] = c;
            ++count;
            ++p;
        }
        if (count > longestIban || (p < n && isAlnum(t[p])))
            break;
        if (count >= shortestIban && withHead(wide % 97) == 1) {
            found = true;
            match.begin = start;
            match.end = p;
            for (int i = 0; i < 4; ++i)
                match.lastFour[i] = last[(count + i) % 4];
        }
        if (p + 1 >= n || t[p] != u' ' || !isAlnum(t[p + 1]))
            break;
        ++p;
    }
    return found;
}

bool luhn(const char16_t *digits, qsizetype count) {
    int sum = 0;
    bool twice = false;
    for (qsizetype i = count - 1; i >= 0; --i) {
        int digit = digits[i] - u'0';
        if (twice && (digit *= 2) > 9)
            digit -= 9;
        sum += digit;
        twice = !twice;
    }
    return count > 0 && sum % 10 == 0;
}

// A digit's Luhn value when it is doubled.
constexpr std::array<quint8, 10> doubledDigit{0, 2, 4, 6, 8, 1, 3, 5, 7, 9};

// Card numbers in the digits starting at `start` (not after a digit): digit groups joined by single
// spaces or dashes. Whole groups only, so a card number never takes in part of a longer run of
// digits. The first group that starts a valid number of 13 to 19 digits, with the most groups, wins;
// `next` receives where to look on when none does.
//
// One pass over the run gathers its digits and two running Luhn sums (modulo 10): one doubling the
// digits at even places, one those at odd places. A number ending before place b doubles the places
// of b's parity, so a stretch of digits passes the check when that running sum is the same at both
// of its ends; no stretch is added up again.
bool findCard(const char16_t *t, qsizetype n, qsizetype start, Match &match, qsizetype &next) {
    // groupEnd[g]: how many digits the run holds up to the end of group g.
    QVarLengthArray<qsizetype, 16> groupEnd;
    QVarLengthArray<Group, 16> groups;
    // sums[k][parity]: the Luhn sum of the first k digits, doubling the places of that parity, modulo 10.
    QVarLengthArray<std::array<quint8, 2>, 64> sums;
    sums.append({0, 0});
    int evenDoubled = 0;
    int oddDoubled = 0;
    qsizetype p = start;
    for (;;) {
        const qsizetype begin = p;
        while (p < n && isDigit(t[p])) {
            const int digit = t[p] - u'0';
            const int twice = doubledDigit[digit];
            const bool oddPlace = (sums.size() & 1) == 0; // sums holds one more entry than digits read
            evenDoubled += oddPlace ? digit : twice;
            oddDoubled += oddPlace ? twice : digit;
            evenDoubled -= evenDoubled >= 10 ? 10 : 0;
            oddDoubled -= oddDoubled >= 10 ? 10 : 0;
            sums.append({quint8(evenDoubled), quint8(oddDoubled)});
            ++p;
        }
        groups.append({begin, p});
        groupEnd.append(sums.size() - 1);
        if (p + 1 >= n || (t[p] != u' ' && t[p] != u'-') || !isDigit(t[p + 1]))
            break;
        ++p;
    }
    next = groups.last().end;
    const qsizetype digitCount = sums.size() - 1;
    if (digitCount < shortestCard)
        return false;
    for (qsizetype first = 0; first < groups.size(); ++first) {
        const qsizetype from = first == 0 ? 0 : groupEnd[first - 1];
        if (digitCount - from < shortestCard)
            break;
        // The most groups from `first` that hold at most 19 digits, then fewer down to 13 digits.
        qsizetype last = first;
        while (last + 1 < groups.size() && groupEnd[last + 1] - from <= longestCard)
            ++last;
        if (groupEnd[last] - from > longestCard)
            continue;
        for (; last >= first && groupEnd[last] - from >= shortestCard; --last) {
            const qsizetype to = groupEnd[last];
            const int parity = int(to % 2);
            if (sums[to][parity] == sums[from][parity]) {
                match.begin = groups[first].begin;
                match.end = groups[last].end;
                // The last four digits, read back from the text across the separators.
                int found = 4;
                for (qsizetype q = match.end - 1; found > 0; --q)
                    if (isDigit(t[q]))
                        match.lastFour[--found] = t[q];
                return true;
            }
        }
    }
    return false;
}

// Whether [t, t + n) may hold a card number (13 digits) or an IBAN (15 characters, the first two
// letters followed by two digits). Most cells are ruled out here in one short pass.
bool mayHoldNumber(const char16_t *t, qsizetype n) {
    if (n < shortestCard)
        return false;
    qsizetype digits = 0;
    bool ibanStart = false;
    for (qsizetype i = 0; i < n; ++i) {
        if (!isDigit(t[i]))
            continue;
        if (++digits >= shortestCard)
            return true;
        ibanStart = ibanStart || (i >= 3 && isDigit(t[i - 1]) && isLetter(t[i - 2]) && isLetter(t[i - 3]));
    }
    return ibanStart && n >= shortestIban;
}

// The header's words: lower case, accents dropped, split at anything but letters, digits and '#'.
QStringList headerWords(QStringView header) {
    QString folded;
    const QString decomposed = header.toString().normalized(QString::NormalizationForm_KD).toCaseFolded();
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.isMark())
            continue;
        if (c == u'ß')
            folded += QStringLiteral("ss");
        else if (c.isLetterOrNumber())
            folded += c;
        else if (c == u'#')
            folded += QStringLiteral(" # ");
        else
            folded += u' ';
    }
    return folded.split(u' ', Qt::SkipEmptyParts);
}

bool anyOf(const QStringList &words, std::initializer_list<const char16_t *> list) {
    for (const QString &word : words)
        for (const char16_t *item : list)
            if (word == QStringView(item))
                return true;
    return false;
}

bool anyWord(const QStringList &words, bool (*test)(const QString &)) {
    return std::any_of(words.cbegin(), words.cend(), test);
}

// Words that say a card or account column holds something else than its number.
bool namesSomethingElse(const QStringList &words) {
    return anyOf(words, {u"name",      u"names",   u"holder",   u"member", u"owner",  u"type",  u"typ",
                         u"category",  u"balance", u"nom",      u"nombre", u"titular", u"inhaber",
                         u"inhaberin", u"tipo",    u"saldo",    u"solde",  u"stand",  u"naam",  u"soort",
                         u"categorie", u"categoria", u"art",    u"bezeichnung", u"currency", u"waehrung",
                         u"wahrung",   u"nome",    u"titulaire"});
}

} // namespace

QString maskedForm(QStringView lastFour) {
    QString form = QStringLiteral(u"\u2022\u2022\u2022\u2022 ");
    form += lastFour;
    return form;
}

bool luhnValid(QStringView digits) {
    for (const QChar c : digits)
        if (!isDigit(c.unicode()))
            return false;
    return luhn(reinterpret_cast<const char16_t *>(digits.utf16()), digits.size());
}

bool ibanValid(QStringView compact) {
    const qsizetype n = compact.size();
    if (n < shortestIban || n > longestIban || !isLetter(compact[0].unicode()) ||
        !isLetter(compact[1].unicode()) || !isDigit(compact[2].unicode()) || !isDigit(compact[3].unicode()))
        return false;
    const int check = (compact[2].unicode() - u'0') * 10 + (compact[3].unicode() - u'0');
    if (check < 2 || check > 98)
        return false;
    // The country code and check digits go to the end; letters count as 10 to 35.
    int remainder = 0;
    for (qsizetype k = 0; k < n; ++k) {
        const char16_t c = compact[(k + 4) % n].unicode();
        if (isDigit(c)) {
            remainder = (remainder * 10 + (c - u'0')) % 97;
        } else if (isLetter(c)) {
            const int value = (c | 0x20) - u'a' + 10;
            remainder = (remainder * 100 + value) % 97;
        } else {
            return false;
        }
    }
    return remainder == 1;
}

qsizetype mask(QStringView text, QString &masked) {
    const auto *t = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    if (!mayHoldNumber(t, n))
        return 0;
    QString out;
    qsizetype count = 0;
    qsizetype from = 0;
    const auto take = [&](const Match &m) {
        if (count++ == 0)
            out.reserve(n);
        out += text.sliced(from, m.begin - from);
        out += QStringLiteral(u"\u2022\u2022\u2022\u2022 ");
        out += QStringView(m.lastFour, 4);
        from = m.end;
    };
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = t[i];
        Match match;
        if (isLetter(c) && i + 3 < n && (i == 0 || !isAlnum(t[i - 1])) && isLetter(t[i + 1]) &&
            isDigit(t[i + 2]) && isDigit(t[i + 3]) && findIban(t, n, i, match)) {
            take(match);
            i = match.end;
            continue;
        }
        if (isDigit(c) && (i == 0 || !isDigit(t[i - 1]))) {
            qsizetype next = i + 1;
            if (findCard(t, n, i, match, next)) {
                take(match);
                i = match.end;
            } else {
                i = next;
            }
            continue;
        }
        ++i;
    }
    if (count == 0)
        return 0;
    out += text.sliced(from);
    masked = std::move(out);
    return count;
}

ColumnReason headerReason(QStringView header) {
    const QStringList words = headerWords(header);
    if (words.isEmpty())
        return ColumnReason::None;
    if (anyWord(words, [](const QString &w) { return w.startsWith(u"iban"); }) ||
        anyOf(words, {u"iban"}))
        return ColumnReason::Iban;
    const bool other = namesSomethingElse(words);
    const bool card =
        anyOf(words, {u"card", u"cards", u"carte", u"tarjeta", u"carta", u"cartao", u"kaart", u"karte"}) ||
        anyWord(words, [](const QString &w) {
            return w.contains(u"kartennummer") || w.startsWith(u"kartennr") || w.contains(u"kaartnummer") ||
                   w.startsWith(u"cardnumber") || w.startsWith(u"cardno") || w.endsWith(u"karte");
        });
    if (card && !other)
        return ColumnReason::CardNumber;
    const bool account =
        anyOf(words, {u"account", u"acct", u"acc", u"konto", u"compte", u"cuenta", u"conto", u"rekening",
                      u"conta"}) ||
        anyWord(words, [](const QString &w) {
            return w.endsWith(u"konto") || w.startsWith(u"kontonr") || w.startsWith(u"kontonummer") ||
                   w.startsWith(u"accountnumber") || w.startsWith(u"accountno") || w.contains(u"rekening");
        });
    if (account && !other)
        return ColumnReason::AccountNumber;
    if (anyOf(words, {u"reference", u"references", u"ref", u"referenz", u"referencia", u"referencias",
                      u"riferimento", u"referentie", u"kenmerk"}) ||
        anyWord(words, [](const QString &w) {
            return w.endsWith(u"referenz") || w.startsWith(u"referenz") || w.startsWith(u"reference");
        }))
        return ColumnReason::Reference;
    return ColumnReason::None;
}

QString reasonText(ColumnReason reason) {
    switch (reason) {
    case ColumnReason::None:
        return {};
    case ColumnReason::CardNumber:
        return QCoreApplication::translate("sensitivecells", "May hold card numbers");
    case ColumnReason::AccountNumber:
        return QCoreApplication::translate("sensitivecells", "May hold account numbers");
    case ColumnReason::Iban:
        return QCoreApplication::translate("sensitivecells", "May hold IBANs");
    case ColumnReason::Reference:
        return QCoreApplication::translate("sensitivecells", "May hold reference numbers");
    }
    return {};
}

qsizetype MaskCounts::total() const {
    qsizetype sum = 0;
    for (const auto &[column, count] : perColumn)
        sum += count;
    return sum;
}

bool CellMasker::replace(const CsvField &field, QString &replacement) {
    if (mask(field.text, replacement) == 0)
        return false;
    ++m_counts.perColumn[field.column];
    return true;
}

CsvTable readMasked(QStringView text, MaskCounts &counts) {
    CellMasker masker;
    CsvTable table = CSVService::instance().convertToList(text, masker);
    counts = masker.counts();
    return table;
}

namespace {
// Remembers where each masked field stands in the text and what replaces it.
class StoredMasker : public CsvFieldFilter {
public:
    struct Edit {
        qsizetype begin;
        qsizetype end;
        QString text;
    };

    bool replace(const CsvField &field, QString &replacement) override {
        if (mask(field.text, replacement) == 0)
            return false;
        edits.append({field.sourceBegin, field.sourceEnd, replacement});
        return true;
    }

    QList<Edit> edits;
};
} // namespace

QString maskStored(const QString &stored, qsizetype *cells) {
    StoredMasker masker;
    (void)CSVService::read(stored, CSVService::storedDialect, masker);
    if (cells)
        *cells = masker.edits.size();
    if (masker.edits.isEmpty())
        return stored;
    QString out;
    out.reserve(stored.size());
    qsizetype from = 0;
    for (const StoredMasker::Edit &edit : std::as_const(masker.edits)) {
        out += QStringView(stored).sliced(from, edit.begin - from);
        out += CSVService::writtenText(edit.text);
        from = edit.end;
    }
    out += QStringView(stored).sliced(from);
    return out;
}

} // namespace sensitivecells
