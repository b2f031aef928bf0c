#pragma once

#include "assistant/markdown_source.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QQmlComponent;
class QTextDocument;

// Markdown text as a column of pieces (MarkdownPieces), each shown by an item the `piece`
// component makes (a TextEdit), as wide as the widest piece up to `maxWidth`.
//
// What it costs follows what it shows: text that grows at its end redoes the pieces of its last
// block only, once per frame however many changes arrived and at most once per display frame
// however fast frames come (less often while its end is out of sight); a shown piece that grew
// by text that can only add to its end (code lines in an open fence, plain words after a word)
// gets that text appended (growMarkdownPiece()), else changes only its blocks that differ
// (patchMarkdownDocument()); a piece's document is built in one edit block and laid out once;
// only the pieces near the visible part of the nearest Flickable (or window) have an item, the
// others are measured a few at a time, between frames, into a height, a width and their plain
// text, and keep nothing else.
//
// Selection spans pieces: press and drag sideways (a drag that starts up or down is left to the
// list around), Shift+click extends, a double click selects a word; Copy (the key, or copy())
// puts the selected text on the clipboard. Links are shown but do nothing.
class MarkdownView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The Markdown text shown.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged REQUIRED)
    // Widest the text gets before it wraps.
    Q_PROPERTY(qreal maxWidth READ maxWidth WRITE setMaxWidth NOTIFY maxWidthChanged)
    // The font of the text; the piece items must use it too.
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    // Space between two blocks (none between the pieces of one block).
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    // The colour of the rules between a table's rows and columns.
    Q_PROPERTY(QColor ruleColor READ ruleColor WRITE setRuleColor NOTIFY ruleColorChanged)
    // Makes the item of one piece: a TextEdit this view fills, sizes and places.
    Q_PROPERTY(QQmlComponent *piece READ piece WRITE setPiece NOTIFY pieceChanged)
    // The text without Markdown syntax: the pieces' plain texts, blocks on lines of their own. A
    // piece not yet measured gives its source meanwhile. Built when read.
    Q_PROPERTY(QString plainText READ plainText NOTIFY plainTextChanged)
    // How a screen reader names the view, "%1" standing for the plain text ("Assistant: %1");
    // empty: the plain text itself. The view answers a screen reader itself, so the name is
    // built only when one asks: a long reply's text is not copied again at every change.
    Q_PROPERTY(QString spokenForm READ spokenForm WRITE setSpokenForm NOTIFY spokenFormChanged)
    // The selected text, plain.
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY selectionChanged)
    // True once every piece has its real height (none estimated) and the visible ones are
    // shown; the text's changes so far are all in.
    Q_PROPERTY(bool laidOut READ laidOut NOTIFY laidOutChanged)
public:
    explicit MarkdownView(QQuickItem *parent = nullptr);
    ~MarkdownView() override;

    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString &text);
    [[nodiscard]] qreal maxWidth() const { return m_maxWidth; }
    void setMaxWidth(qreal maxWidth);
    [[nodiscard]] QFont font() const { return m_font; }
    void setFont(const QFont &font);
    [[nodiscard]] qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);
    [[nodiscard]] QColor ruleColor() const { return m_ruleColor; }
    void setRuleColor(const QColor &color);
    [[nodiscard]] QQmlComponent *piece() const { return m_piece; }
    void setPiece(QQmlComponent *piece);
    [[nodiscard]] QString plainText();
    [[nodiscard]] QString spokenForm() const { return m_spokenForm; }
    void setSpokenForm(const QString &form);
    // The name a screen reader gives the view.
    [[nodiscard]] QString spokenName();
    [[nodiscard]] QString selectedText();
    [[nodiscard]] bool laidOut() const { return m_laidOut; }

    // Puts the selected text on the clipboard.
    Q_INVOKABLE void copy();
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void deselect();

    // The pieces as they are now, and how many of them have an item (for tests and benchmarks).
    [[nodiscard]] const MarkdownPieces &pieces() const { return m_pieces; }
    [[nodiscard]] int shownPieces() const;
    // The item showing piece `index`, or nullptr while it has none.
    [[nodiscard]] QQuickItem *pieceItem(qsizetype index) const;

signals:
    void textChanged();
    void maxWidthChanged();
    void fontChanged();
    void spacingChanged();
    void ruleColorChanged();
    void pieceChanged();
    void plainTextChanged();
    void spokenFormChanged();
    void selectionChanged();
    void laidOutChanged();

protected:
    void updatePolish() override;
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *) override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // What the view knows of one piece.
    struct Slot {
        qreal height = 0;
        qreal width = 0;
        bool measured = false; // height and width come from a layout, not an estimate
        bool sized = false;    // they did once, for an earlier state of the piece
        bool plainKnown = false;
        QString plain;
        QQuickItem *item = nullptr; // while shown
        QTextDocument *document = nullptr;
        bool filled = false; // the item shows the piece as it is now
        bool patchable = false; // or an earlier state of it, in the same font and width
        QString shownSource;    // the source (MarkdownPieces::source()) the item shows
        // The last piece, while not shown: the document it is measured in, kept to be patched
        // as the piece grows.
        std::shared_ptr<QTextDocument> measuring;
        QString measuredSource;
        QList<QRectF> rules; // of its tables, while shown
    };
    // A place in the text: a piece and a position in its document.
    struct Place {
        qsizetype piece = 0;
        int position = 0;
        [[nodiscard]] bool operator==(const Place &) const = default;
        [[nodiscard]] bool operator<(const Place &o) const {
            return piece < o.piece || (piece == o.piece && position < o.position);
        }
    };

    // Whether the changed text waits for the growth timer (started if need be) to be shown.
    [[nodiscard]] bool applyLater();
    void applyText();
    void invalidateLayout();
    void estimate(qsizetype index);
    void show(qsizetype index);
    void release(qsizetype index);
    void setRules(Slot &slot, QList<QRectF> rules);
    bool measure(qsizetype index);
    // Makes `document` show `piece`: grown or patched when it shows an earlier state of it
    // (`patchable`, filled from `filledFrom`) and that applies, filled afresh otherwise;
    // `filledFrom` becomes the piece's source.
    void refill(QTextDocument *document, QString &filledFrom, bool patchable, const MarkdownPiece &piece) const;
    [[nodiscard]] QQuickItem *takeItem();
    void placeSlots();
    [[nodiscard]] std::pair<qreal, qreal> visibleSpan() const;
    [[nodiscard]] qsizetype pieceAt(qreal y) const;
    [[nodiscard]] Place placeAt(QPointF point) const;
    [[nodiscard]] QString pieceText(qsizetype index, int from, int to) const;
    [[nodiscard]] QList<qreal> columnWidths(const MarkdownPiece &piece) const;
    void fill(QTextDocument *document, const MarkdownPiece &piece) const;
    void applySelection(qsizetype index);
    void setSelection(Place anchor, Place focus);
    void watchAncestors();
    void setLaidOut(bool laidOut);
    // The plain text changed, and with it the name a screen reader reads.
    void announcePlainText();
    void announceName();

    QString m_text;
    bool m_textGrew = false; // every change not yet applied extended the text
    QElapsedTimer m_applied; // since the text was last applied
    QTimer m_growthTimer;    // applies growth that came sooner than kGrowthIntervalMs after
    MarkdownPieces m_pieces;
    QList<Slot> m_slots;
    QList<qreal> m_top; // of each piece
    bool m_textDirty = false;
    bool m_plainDirty = true;
    bool m_plainPending = false; // plainTextChanged is owed once the measuring is done
    QString m_plain;
    QString m_spokenForm;
    qreal m_maxWidth = 400;
    qreal m_spacing = 8;
    qreal m_contentWidth = 0;
    QFont m_font;
    QColor m_ruleColor = Qt::gray;
    bool m_rulesDirty = false;
    QPointer<QQmlComponent> m_piece;
    QList<QQuickItem *> m_spare; // items of released pieces, for the next shown ones
    // The column widths of the tables cut into pieces, by their sample's start and end.
    mutable QHash<std::pair<qsizetype, qsizetype>, QList<qreal>> m_columnWidths;
    bool m_laidOut = false;

    QPointer<QQuickItem> m_viewport;
    QList<QMetaObject::Connection> m_watches;
    QMetaObject::Connection m_frameWatch;
    qint64 m_measuredNs = 0; // spent measuring in the frame being made

    Place m_anchor;
    Place m_focus;
    bool m_hasSelection = false;
    bool m_selecting = false;
    QPointF m_pressPoint;
};
