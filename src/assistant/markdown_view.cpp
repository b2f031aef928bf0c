/*
 * Shows a Markdown text as a column of TextEdit items, one per piece, created only for the pieces
 * in or near the visible part. Setters record a change and ask for a polish; updatePolish() then
 * applies the text, places the slots, fills the visible pieces, releases far ones and measures
 * others within a time budget. m_slots runs parallel to the pieces of m_pieces, and m_top holds
 * each slot's y once placeSlots() has run, so placing must follow applyText() before positions are
 * looked up. A selection is a pair of piece and position, which lets it span items and outlive the
 * items it covers.
 */
#include "assistant/markdown_view.h"

#include "assistant/markdown_document.h"
#include "core/logging.h"
#include "ui/quick_item_accessible.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QSGRectangleNode>
#include <QStyleHints>
#include <QTextCursor>
#include <QTextDocument>

#include <climits>
#include <cmath>
#include <mutex>

namespace {

// Work on pieces out of sight (measuring the ones not shown, filling the items of the ones just
// around the visible part) stops after this much time in a frame and goes on in the next one.
constexpr qint64 kMeasureBudgetNs = 6'000'000;
// Text that grows is shown anew at most this often (a frame of a 60 Hz display): frames may come
// faster than a display shows them, and a growing piece costs its layout each time.
constexpr int kGrowthIntervalMs = 16;
// ... and this often while its end is out of sight (the reader is higher up), where growing only
// changes its height.
constexpr int kHiddenGrowthIntervalMs = 100;
// Items of released pieces kept for reuse.
constexpr qsizetype kSpareItems = 6;
// The end of a piece, whatever its length.
constexpr int kEnd = INT_MAX;

// Reads the property by name because TextEdit's C++ class is not public. An item without such a
// property gives an invalid variant, hence null, which takeItem() uses to reject a wrong
// component.
QTextDocument *documentOf(QQuickItem *item) {
    auto *document = item->property("textDocument").value<QQuickTextDocument *>();
    return document ? document->textDocument() : nullptr;
}

// Shared by plainText() and selectedText(), so copied text is joined the same way as the plain
// text of the whole view. A cut inside a word adds nothing: "exam" and "ple" join to "example".
QString joiner(MarkdownPiece::Join join) {
    switch (join) {
    case MarkdownPiece::Join::Block:
    case MarkdownPiece::Join::Line:
        return QStringLiteral("\n");
    case MarkdownPiece::Join::Space:
        return QStringLiteral(" ");
    case MarkdownPiece::Join::None:
        break;
    }
    return {};
}

// The view as one static text whose name is built when asked for; its piece items are not
// shown to a screen reader.
class MarkdownAccessible : public QuickItemAccessible {
public:
    explicit MarkdownAccessible(MarkdownView *view)
        : QuickItemAccessible(view) {}
    [[nodiscard]] MarkdownView *view() const { return static_cast<MarkdownView *>(object()); }

    // No children are reported, so a screen reader meets one text instead of a list of pieces that
    // changes with scrolling.
    [[nodiscard]] QAccessibleInterface *child(int) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    // Only the name is replaced; the other texts come from the base class. spokenName() may apply
    // a pending text first, so asking for the name can change the view's state.
    [[nodiscard]] QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? view()->spokenName() : QuickItemAccessible::text(t);
    }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::StaticText; }
    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State s;
        s.readOnly = true;
        s.selectableText = true;
        s.invisible = !view()->isVisible() || !view()->window();
        return s;
    }
};

// Qt asks the installed factories with a class name and an object. Null for another class lets Qt
// go on to other factories, and the interface returned here is handed over to Qt.
QAccessibleInterface *markdownInterface(const QString &key, QObject *object) {
    if (key == QLatin1String("MarkdownView"))
        if (auto *view = qobject_cast<MarkdownView *>(object))
            return new MarkdownAccessible(view);
    return nullptr;
}

} // namespace

MarkdownView::MarkdownView(QQuickItem *parent)
    : QQuickItem(parent) {
    static std::once_flag installed;
    // The factory is installed for the whole process, so it must be done once however many views
    // are created.
    std::call_once(installed, [] { QAccessible::installFactory(markdownInterface); });
    // Without this flag the scene graph would not call updatePaintNode(), and the table rules
    // would not be drawn.
    setFlag(ItemHasContents);
    setAcceptedMouseButtons(Qt::LeftButton);
    m_growthTimer.setSingleShot(true);
    // The timer only asks for a polish; updatePolish() decides again whether the waiting text is
    // due.
    connect(&m_growthTimer, &QTimer::timeout, this, &QQuickItem::polish);
#if QT_CONFIG(cursor)
    setCursor(Qt::IBeamCursor);
#endif
}

MarkdownView::~MarkdownView() = default;

void MarkdownView::setText(const QString &text) {
    if (text == m_text)
        return;
    // Positions in the old text mean nothing in a replaced one. Text that only grows at its end
    // keeps the selection.
    if (!text.startsWith(m_text) && m_hasSelection) {
        m_hasSelection = false;
        m_anchor = m_focus = {};
        emit selectionChanged();
    }
    const bool grew = text.startsWith(m_text);
    if (!grew)
        m_columnWidths.clear();
    // Stays false from a replacement until it is applied, even if more text is appended meanwhile.
    // With "ab" applied, "xy" and then "xyz" give false both times, so the new text is not held
    // back as growth.
    m_textGrew = grew && (m_textGrew || !m_textDirty);
    m_text = text;
    m_textDirty = true;
    m_plainPending = true;
    setLaidOut(false);
    // When the growth is held back, the timer asks for the polish later; a polish now would only
    // find that it has to wait.
    if (!applyLater())
        polish();
    emit textChanged();
}

void MarkdownView::setMaxWidth(qreal maxWidth) {
    if (qFuzzyCompare(maxWidth, m_maxWidth))
        return;
    m_maxWidth = maxWidth;
    invalidateLayout();
    emit maxWidthChanged();
}

void MarkdownView::setFont(const QFont &font) {
    if (font == m_font)
        return;
    m_font = font;
    invalidateLayout();
    emit fontChanged();
}

void MarkdownView::setSpacing(qreal spacing) {
    if (qFuzzyCompare(spacing, m_spacing))
        return;
    m_spacing = spacing;
    // Spacing moves the pieces but changes no piece's size, so no measurement is thrown away.
    polish();
    emit spacingChanged();
}

void MarkdownView::setRuleColor(const QColor &color) {
    if (color == m_ruleColor)
        return;
    m_ruleColor = color;
    // updatePaintNode() returns early unless this is set, so update() alone would leave the old
    // colour.
    m_rulesDirty = true;
    update();
    emit ruleColorChanged();
}

void MarkdownView::setPiece(QQmlComponent *piece) {
    if (piece == m_piece)
        return;
    // Releasing comes first because it moves items into m_spare. The spare ones are then deleted
    // as well, since they were made from the old component and takeItem() would hand them out
    // again.
    for (qsizetype i = 0; i < m_slots.size(); ++i)
        release(i);
    qDeleteAll(m_spare);
    m_spare.clear();
    m_piece = piece;
    polish();
    emit pieceChanged();
}

int MarkdownView::shownPieces() const {
    int n = 0;
    for (const Slot &slot : m_slots)
        n += slot.item ? 1 : 0;
    return n;
}

// Null also for a piece whose item exists but still holds older content.
QQuickItem *MarkdownView::pieceItem(qsizetype index) const {
    return index >= 0 && index < m_slots.size() && m_slots[index].filled ? m_slots[index].item : nullptr;
}

// For changes of font or width, which are built into the documents: each piece must be filled
// afresh, not patched, and the kept measuring document is dropped. Heights and widths stay as they
// are and serve as estimates until the pieces are measured again.
void MarkdownView::invalidateLayout() {
    m_columnWidths.clear();
    for (Slot &slot : m_slots) {
        slot.measured = false;
        slot.sized = false;
        slot.filled = false;
        slot.patchable = false;
        slot.measuring.reset();
    }
    setLaidOut(false);
    polish();
}

void MarkdownView::setLaidOut(bool laidOut) {
    if (laidOut == m_laidOut)
        return;
    m_laidOut = laidOut;
    emit laidOutChanged();
}

// Returns true when the pending growth must wait, with the timer running. A replaced text and the
// first one are never held back. With the end shown and 5 ms since the last apply, the timer is
// set to 16 - 5 = 11 ms.
bool MarkdownView::applyLater() {
    // An item on the last slot stands for the end being in or near sight, so this needs no
    // geometry and can be asked from setText().
    const bool endShown = !m_slots.isEmpty() && m_slots.last().item;
    const qint64 interval = endShown ? kGrowthIntervalMs : kHiddenGrowthIntervalMs;
    if (!m_textGrew || !m_applied.isValid() || m_applied.elapsed() >= interval) {
        m_growthTimer.stop();
        return false;
    }
    // A running timer is not restarted; otherwise text arriving faster than the interval would
    // push the update back again and again.
    if (!m_growthTimer.isActive())
        m_growthTimer.start(int(interval - m_applied.elapsed()));
    return true;
}

// Brings m_pieces and m_slots up to the current text, but leaves m_top as it was: placeSlots() has
// to follow. Also called outside a polish by methods that need the current text at once, such as
// selectedText().
void MarkdownView::applyText() {
    m_textDirty = false;
    m_textGrew = false;
    m_growthTimer.stop();
    m_applied.start();
    const qsizetype first = m_pieces.update(m_text);
    const qsizetype count = m_pieces.pieces().size();
    // Must come before the resize, which would drop the slots while their items still existed.
    for (qsizetype i = count; i < m_slots.size(); ++i)
        release(i);
    const qsizetype before = m_slots.size();
    m_slots.resize(count);
    // Only the last piece keeps the document it is measured in.
    if (before > 0 && before < count)
        m_slots[before - 1].measuring.reset();
    // Pieces before `first` are unchanged and keep their content and sizes. A changed one keeps
    // its item and its patchable flag, so show() can patch the document instead of building it
    // again.
    for (qsizetype i = std::min(first, before); i < count; ++i) {
        Slot &slot = m_slots[i];
        slot.filled = false;
        slot.measured = false;
        slot.plainKnown = false;
        // A piece that changed keeps its last size until it is measured again: an estimate
        // now would move and widen the others back and forth.
        if (i >= before)
            estimate(i);
    }
    if (first < before || count != before)
        m_plainDirty = true;
    // A selection keeps to the pieces that still exist.
    if (m_hasSelection && (m_anchor.piece >= count || m_focus.piece >= count)) {
        m_hasSelection = false;
        m_anchor = m_focus = {};
        emit selectionChanged();
    }
}

// A rough size from character counts, without a layout. The slot is not marked as sized, so
// placeSlots() prefers real widths over this one.
void MarkdownView::estimate(qsizetype index) {
    const MarkdownPiece &piece = m_pieces.pieces().at(index);
    const QFontMetricsF metrics(m_font);
    const qreal charWidth = std::max<qreal>(1, metrics.averageCharWidth());
    const QStringView text = QStringView(m_pieces.text()).sliced(piece.start, piece.end - piece.start);
    const qsizetype perLine = std::max<qsizetype>(1, qsizetype(m_maxWidth / charWidth));
    qsizetype lines = 0;
    qsizetype longest = 0;
    for (const QStringView line : text.split(u'\n')) {
        // At a width of 400 and 8 per character, 50 characters fit a line, so a line of 120 counts
        // as 1 + 120 / 50 = 3. An empty line counts as one.
        lines += 1 + line.size() / perLine;
        longest = std::max(longest, line.size());
    }
    Slot &slot = m_slots[index];
    slot.height = lines * metrics.lineSpacing();
    slot.width = std::min(m_maxWidth, std::ceil(longest * charWidth));
}

// Returns a visible item parented to this view, or null while there is no component, it is not
// ready, or it does not make a TextEdit. A reused item was emptied by release().
QQuickItem *MarkdownView::takeItem() {
    if (!m_spare.isEmpty()) {
        QQuickItem *item = m_spare.takeLast();
        item->setVisible(true);
        return item;
    }
    if (!m_piece || !m_piece->isReady())
        return nullptr;
    QQmlContext *context = m_piece->creationContext() ? m_piece->creationContext() : qmlContext(this);
    QObject *object = m_piece->beginCreate(context);
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item || !documentOf(item)) {
        qCWarning(lcUi) << "a Markdown piece must be a TextEdit";
        delete object;
        return nullptr;
    }
    // The parents are set between beginCreate() and completeCreate(), so bindings that refer to
    // the parent find it when they are first evaluated.
    item->setParent(this);
    item->setParentItem(this);
    m_piece->completeCreate();
    // The view handles the mouse for all pieces, so a selection can go from one to the next.
    item->setAcceptedMouseButtons(Qt::NoButton);
    item->setAcceptHoverEvents(false);
    documentOf(item)->setUndoRedoEnabled(false);
    return item;
}

// Gives the piece an item and its current content, and records its real size, rules and plain
// text. Costs next to nothing when the slot is already filled. The caller has to compare sizes and
// place the slots again, since a new height moves the pieces below.
void MarkdownView::show(qsizetype index) {
    Slot &slot = m_slots[index];
    if (!slot.item) {
        slot.item = takeItem();
        if (!slot.item)
            return;
        slot.document = documentOf(slot.item);
        slot.filled = false;
    }
    if (slot.filled)
        return;
    const MarkdownPiece &piece = m_pieces.pieces().at(index);
    // The item's document takes over from the one kept for measuring, so the piece is not held in
    // two documents.
    slot.measuring.reset();
    slot.measuredSource.clear();
    // A piece that grew changes only the blocks that differ, at the width the item has; one
    // filled afresh is laid out as wide as the others, which is all the width it needs when no
    // line wraps there.
    if (!slot.patchable)
        slot.item->setWidth(m_contentWidth > 0 ? std::min(m_contentWidth, m_maxWidth) : m_maxWidth);
    refill(slot.document, slot.shownSource, slot.patchable, piece);
    slot.width = markdownContentWidth(slot.document, m_maxWidth);
    if (slot.width >= m_maxWidth && slot.item->width() < m_maxWidth) {
        // A line wraps in the narrower item: how wide the piece needs to be shows at the widest.
        slot.item->setWidth(m_maxWidth);
        slot.width = markdownContentWidth(slot.document, m_maxWidth);
    }
    slot.height = slot.document->size().height();
    slot.measured = true;
    slot.sized = true;
    slot.filled = true;
    slot.patchable = true;
    setRules(slot, piece.blockKind == MarkdownBlock::Kind::Table ? markdownTableRules(slot.document)
                                                                 : QList<QRectF>());
    // Compared with the text known before, so that scrolling to a piece already measured does not
    // announce the plain text again.
    const QString plain = markdownPlainText(slot.document);
    if (!slot.plainKnown || plain != slot.plain) {
        slot.plain = plain;
        slot.plainKnown = true;
        m_plainDirty = true;
    }
    // A selection made while the piece had no item, or before it was refilled, is put on the item
    // now.
    applySelection(index);
}

// Takes the item from the slot but keeps its size and plain text, so the piece still holds its
// place and the text of the view stays complete. The slot itself remains.
void MarkdownView::release(qsizetype index) {
    Slot &slot = m_slots[index];
    if (!slot.item)
        return;
    // The document is emptied so a spare item does not hold on to a long text. Beyond kSpareItems
    // the item is deleted once control is back in the event loop.
    if (m_spare.size() < kSpareItems) {
        slot.document->clear();
        slot.item->setVisible(false);
        m_spare.append(slot.item);
    } else {
        slot.item->deleteLater();
    }
    slot.item = nullptr;
    slot.document = nullptr;
    slot.filled = false;
    slot.patchable = false;
    slot.shownSource.clear();
    setRules(slot, {});
}

// Equal rules leave the dirty flag alone, so a piece laid out again with the same lines costs no
// rebuilt nodes.
void MarkdownView::setRules(Slot &slot, QList<QRectF> rules) {
    if (rules == slot.rules)
        return;
    slot.rules = std::move(rules);
    m_rulesDirty = true;
}

// Tries the cheapest way first: extend the document in place, then build a fresh one and patch in
// the differences, then clear and fill. `filledFrom` is the source the document was last built
// from; it is compared on the next growth and must stay in step with the document.
void MarkdownView::refill(QTextDocument *document, QString &filledFrom, bool patchable,
                          const MarkdownPiece &piece) const {
    QString source = m_pieces.source(piece);
    if (patchable && growMarkdownPiece(document, piece, filledFrom, source)) {
        filledFrom = std::move(source);
        return;
    }
    filledFrom = source;
    const QList<qreal> widths = columnWidths(piece);
    if (patchable) {
        // A scratch document with the same default font, so the patch compares like with like. A
        // negative result means it could not be patched, and the code below fills it from nothing.
        InertTextDocument fresh;
        fresh.setUndoRedoEnabled(false);
        fresh.setDefaultFont(document->defaultFont());
        fillMarkdownPiece(&fresh, piece, source, widths);
        if (patchMarkdownDocument(document, fresh) >= 0)
            return;
    }
    document->clear();
    fillMarkdownPiece(document, piece, source, widths);
}

// Lays the piece out in a document without an item and returns whether its size changed, so that
// the caller places the slots only when needed. The layout uses the maximum width, at which the
// width the piece really needs shows.
bool MarkdownView::measure(qsizetype index) {
    Slot &slot = m_slots[index];
    const MarkdownPiece &piece = m_pieces.pieces().at(index);
    // The last piece may grow: its document is kept and patched.
    const bool last = index == m_slots.size() - 1;
    const bool patchable = last && slot.measuring;
    std::shared_ptr<QTextDocument> document = last ? slot.measuring : nullptr;
    if (!document) {
        // The same settings as a TextEdit's document: no margin, wrapping anywhere if need be.
        document = std::make_shared<InertTextDocument>();
        document->setUndoRedoEnabled(false);
        document->setDefaultFont(m_font);
        document->setDocumentMargin(0);
        QTextOption option = document->defaultTextOption();
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setUseDesignMetrics(true);
        document->setDefaultTextOption(option);
        document->setTextWidth(m_maxWidth);
    }
    refill(document.get(), slot.measuredSource, patchable, piece);
    // Keeping a document for every piece would hold the whole text a second time. Only the last
    // one is kept, as it is the one measured again and again while text arrives.
    slot.measuring = last ? document : nullptr;
    if (!last)
        slot.measuredSource.clear();
    const qreal height = document->size().height();
    const qreal width = markdownContentWidth(document.get(), m_maxWidth);
    const bool moved = height != slot.height || width != slot.width;
    slot.height = height;
    slot.width = width;
    slot.measured = true;
    slot.sized = true;
    const QString plain = markdownPlainText(document.get());
    if (!slot.plainKnown || plain != slot.plain) {
        slot.plain = plain;
        slot.plainKnown = true;
        m_plainDirty = true;
    }
    return moved;
}

// Sets the common width, each slot's y in m_top and the implicit size. May run several times in
// one polish, because real heights replace estimates step by step.
void MarkdownView::placeSlots() {
    const QList<MarkdownPiece> &pieces = m_pieces.pieces();
    // Estimates widen the items only while none is measured: a width change lays every shown
    // piece out again.
    qreal width = 0;
    qreal estimated = 0;
    for (const Slot &slot : std::as_const(m_slots)) {
        qreal &widest = slot.sized ? width : estimated;
        widest = std::max(widest, slot.width);
    }
    // With measured widths of 300 and 280 and an estimate of 400 the width is 300; the 400 counts
    // only while nothing is measured.
    if (width == 0)
        width = estimated;
    // Every item takes the width of the widest piece; a piece that fits in it lays out the same.
    for (Slot &slot : m_slots) {
        // Items already at this width are skipped, since setting a new one costs a layout. The
        // height and rules are read again afterwards because both depend on the width.
        if (slot.item && slot.filled && slot.item->width() != width) {
            slot.item->setWidth(width);
            slot.height = slot.document->size().height();
            if (!slot.rules.isEmpty())
                setRules(slot, markdownTableRules(slot.document));
        }
    }
    m_top.resize(m_slots.size());
    qreal y = 0;
    for (qsizetype i = 0; i < m_slots.size(); ++i) {
        // A gap goes only before a new block. The pieces of one cut block touch, so a long list or
        // table looks unbroken.
        if (i > 0 && pieces.at(i).join == MarkdownPiece::Join::Block)
            y += m_spacing;
        // Rules are drawn by this view and not by the piece's item, so they have to be moved
        // separately when the piece moves.
        if (m_top[i] != y && !m_slots[i].rules.isEmpty())
            m_rulesDirty = true;
        m_top[i] = y;
        y += m_slots[i].height;
        if (QQuickItem *item = m_slots[i].item)
            item->setPosition({0, m_top[i]});
    }
    // Remembered for show(), which gives a newly filled item this width at once and so often
    // avoids a second layout.
    m_contentWidth = width;
    setImplicitSize(width, y);
    if (m_rulesDirty)
        update();
}

namespace {

// The rules of the shown table pieces: a node per piece, moved as the piece moves, its rules
// built again only when they change.
class RulesNode : public QSGNode {
public:
    // Keeps the rules and colour the nodes were built from, to tell a piece that only moved from
    // one whose lines must be made again.
    struct Piece {
        QSGTransformNode *node = nullptr;
        QList<QRectF> rules;
        QColor color;
    };
    // Keyed by slot index, the same index as in m_slots and m_top.
    QHash<qsizetype, Piece> pieces;
};

} // namespace

// Called by Qt while the scene graph is synchronised with the items. The root node is kept from
// one call to the next, and each table piece has a transform node below it.
QSGNode *MarkdownView::updatePaintNode(QSGNode *old, UpdatePaintNodeData *) {
    auto *root = static_cast<RulesNode *>(old);
    if (!root)
        root = new RulesNode;
    if (!m_rulesDirty)
        return root;
    m_rulesDirty = false;
    // Removes the nodes of pieces that are gone or have no rules now, including released ones,
    // before the remaining pieces are updated.
    for (auto it = root->pieces.begin(); it != root->pieces.end();) {
        if (it.key() >= m_slots.size() || m_slots[it.key()].rules.isEmpty()) {
            root->removeChildNode(it->node);
            delete it->node; // and its rules, which it owns
            it = root->pieces.erase(it);
        } else {
            ++it;
        }
    }
    for (qsizetype i = 0; i < m_slots.size() && i < m_top.size(); ++i) {
        const QList<QRectF> &rules = m_slots[i].rules;
        if (rules.isEmpty())
            continue;
        RulesNode::Piece &piece = root->pieces[i];
        if (!piece.node) {
            piece.node = new QSGTransformNode;
            root->appendChildNode(piece.node);
        }
        QTransform move;
        move.translate(0, m_top[i]);
        // Setting a matrix marks the node as changed, so it is done only for a piece that moved.
        if (piece.node->matrix() != QMatrix4x4(move))
            piece.node->setMatrix(QMatrix4x4(move));
        // A move needs only the matrix above; the rectangles are in the piece's own coordinates
        // and stay as they are.
        if (piece.rules == rules && piece.color == m_ruleColor)
            continue;
        piece.rules = rules;
        piece.color = m_ruleColor;
        while (QSGNode *child = piece.node->firstChild()) {
            piece.node->removeChildNode(child);
            delete child;
        }
        for (const QRectF &rule : rules) {
            QSGRectangleNode *line = window()->createRectangleNode();
            line->setRect(rule);
            line->setColor(m_ruleColor);
            piece.node->appendChildNode(line);
        }
    }
    return root;
}

// The top and bottom of the viewport in this view's coordinates; the top is negative while the
// view starts below the viewport's top. Without a viewport the bottom lies above the top, which
// updatePolish() reads as nothing to show.
std::pair<qreal, qreal> MarkdownView::visibleSpan() const {
    if (!m_viewport)
        return {0, -1};
    const QRectF area = mapRectFromItem(m_viewport, QRectF(0, 0, m_viewport->width(), m_viewport->height()));
    return {area.top(), area.bottom()};
}

qsizetype MarkdownView::pieceAt(qreal y) const {
    // The last piece that starts at or above y.
    const auto it = std::upper_bound(m_top.cbegin(), m_top.cend(), y);
    // With tops 0, 100 and 250, y = 120 finds 250 as the first greater one and gives index 1. A y
    // above the first piece gives 0, as does an empty list, so callers must check for that
    // themselves.
    return std::max<qsizetype>(0, (it - m_top.cbegin()) - 1);
}

// Does the whole update in a fixed order: apply the text, place, show, release, measure, place
// again, announce. Work left over when the budget runs out is marked as pending and asks for
// another polish.
void MarkdownView::updatePolish() {
    // Growth that came too soon waits for its timer, whatever else asked for this polish.
    const bool waiting = m_textDirty && applyLater();
    // m_plainPending covers a text that plainText() or a mouse press has already applied:
    // m_textDirty is false by then, but the change still has to be announced.
    const bool textChanged = (m_textDirty || m_plainPending) && !waiting;
    if (m_textDirty && !waiting)
        applyText();
    if (!waiting)
        m_plainPending = false;
    if (m_slots.isEmpty()) {
        placeSlots();
        if (m_plainDirty && !waiting)
            announcePlainText();
        setLaidOut(!waiting);
        return;
    }
    QElapsedTimer clock;
    // applyText() may have changed the number of slots, and pieceAt() and the loops below index
    // m_top and m_slots together.
    placeSlots();

    // Show the pieces in and around the visible part; their real heights may move the others.
    // The visible ones are shown in this frame whatever they cost; the ones around it while the
    // frame's budget lasts (what the visible ones cost counts), the rest in the next frames.
    const auto [top, bottom] = visibleSpan();
    // Half the visible height on each side, but at least 200: a visible height of 800 gives 400,
    // one of 300 gives 200.
    const qreal margin = std::max<qreal>(200, (bottom - top) / 2);
    qsizetype firstShown = 0;
    qsizetype lastShown = -1;
    bool pending = false;
    clock.start();
    if (bottom >= top) {
        // Real heights can bring other pieces into range, so the range is found again after each
        // move. The limit of four passes keeps a frame from going on with this without end.
        for (int pass = 0; pass < 4; ++pass) {
            bool moved = false;
            firstShown = pieceAt(top - margin);
            if (m_top[firstShown] + m_slots[firstShown].height < top - margin)
                ++firstShown; // the view ends above the visible part
            lastShown = firstShown - 1;
            for (qsizetype i = firstShown; i < m_slots.size() && m_top[i] <= bottom + margin; ++i) {
                const Slot &slot = m_slots[i];
                // Set even for a piece skipped for lack of time. It then counts as within the
                // shown range, so the loop below does not measure it and a later polish shows it.
                lastShown = i;
                const bool inSight = m_top[i] + slot.height >= top && m_top[i] <= bottom;
                // A piece that is already filled passes whatever the budget, because show()
                // returns at once for it.
                if (!inSight && !(slot.item && slot.filled) &&
                    m_measuredNs + clock.nsecsElapsed() >= kMeasureBudgetNs) {
                    pending = true;
                    continue;
                }
                const QSizeF before(slot.width, slot.height);
                show(i);
                moved = moved || QSizeF(m_slots[i].width, m_slots[i].height) != before;
            }
            if (!moved)
                break;
            placeSlots();
        }
    }
    m_measuredNs += clock.nsecsElapsed();
    // Let go of the items far away.
    const qreal keep = std::max<qreal>(600, 2 * (bottom - top));
    // Items are released much farther out than they are made: at a visible height of 800 they
    // appear within 400 and go beyond 1600. Scrolling back and forth over an edge therefore does
    // not empty and refill them.
    for (qsizetype i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].item && (i < firstShown || i > lastShown) &&
            (m_top[i] + m_slots[i].height < top - keep || m_top[i] > bottom + keep))
            release(i);
    }

    // Measure the others, nearest first, until the frame's time is used up.
    bool moved = false;
    // The two indexes walk outwards from the shown range. With pieces 5 to 8 shown the order is 9,
    // 4, 10, 3 and so on; an index past either end is skipped while the other goes on.
    qsizetype below = lastShown + 1;
    qsizetype above = firstShown - 1;
    clock.start();
    while (below < m_slots.size() || above >= 0) {
        for (const qsizetype i : {below, above}) {
            if (i < 0 || i >= m_slots.size() || m_slots[i].measured)
                continue;
            // The budget is the frame's: a size change that moves the list around asks for
            // another polish before the frame is drawn, which must not measure again.
            if (m_measuredNs + clock.nsecsElapsed() >= kMeasureBudgetNs) {
                pending = true;
                break;
            }
            moved = measure(i) || moved;
        }
        if (pending)
            break;
        ++below;
        --above;
    }
    m_measuredNs += clock.nsecsElapsed();
    if (moved)
        placeSlots();
    // Queued, so the request arrives after this polish has ended and the event loop can handle
    // input in between.
    if (pending)
        QMetaObject::invokeMethod(this, &QQuickItem::polish, Qt::QueuedConnection);

    // A changed text is announced at once, even with some pieces still unmeasured. Later
    // corrections from measuring are held until nothing is pending, so listeners do not hear of
    // each step.
    if (m_plainDirty && (textChanged || !pending) && !waiting)
        announcePlainText();
    setLaidOut(!pending && !waiting);
}

// Builds the text only when something changed since the last call. Applies a waiting text first,
// so the result matches text() even during the growth interval.
QString MarkdownView::plainText() {
    if (m_textDirty)
        applyText();
    if (!m_plainDirty)
        return m_plain;
    const QList<MarkdownPiece> &pieces = m_pieces.pieces();
    m_plain.clear();
    m_plain.reserve(m_text.size());
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            m_plain += joiner(pieces[i].join);
        const Slot &slot = m_slots.at(i);
        // A piece not laid out yet contributes its Markdown source, marks included, until show()
        // or measure() learns its real plain text and sets m_plainDirty again.
        if (slot.plainKnown)
            m_plain += slot.plain;
        else
            m_plain += QStringView(m_pieces.text()).sliced(pieces[i].start, pieces[i].end - pieces[i].start);
    }
    m_plainDirty = false;
    return m_plain;
}

void MarkdownView::setSpokenForm(const QString &form) {
    if (m_spokenForm == form)
        return;
    m_spokenForm = form;
    emit spokenFormChanged();
    announceName();
}

// The form holds a place marker for the text: "Answer: %1" with "Hello" is spoken as "Answer:
// Hello". An empty form means the plain text alone.
QString MarkdownView::spokenName() {
    return m_spokenForm.isEmpty() ? plainText() : m_spokenForm.arg(plainText());
}

void MarkdownView::announcePlainText() {
    emit plainTextChanged();
    announceName();
}

void MarkdownView::announceName() {
    // Without an active accessibility client nobody would hear the event, so it is not built.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

// Takes the text from the shown document if there is one, and otherwise builds the piece for this
// call only. A selection can therefore be copied across pieces that have no item.
QString MarkdownView::pieceText(qsizetype index, int from, int to) const {
    const Slot &slot = m_slots.at(index);
    const MarkdownPiece &piece = m_pieces.pieces().at(index);
    // A plain piece shows its source as it is, so document positions are offsets into the text and
    // no document is needed. The clamping turns kEnd into the real length and keeps `to` from
    // lying before `from`.
    if (!(slot.item && slot.filled) && piece.kind == MarkdownPiece::Kind::Plain) {
        const QStringView text = QStringView(m_pieces.text()).sliced(piece.start, piece.end - piece.start);
        from = std::clamp<int>(from, 0, int(text.size()));
        to = std::clamp<int>(to, from, int(text.size()));
        return text.sliced(from, to - from).toString();
    }
    InertTextDocument built;
    QTextDocument *document = slot.item && slot.filled ? slot.document : &built;
    if (document == &built)
        fill(&built, piece);
    return markdownPlainText(document, from, to);
}

// Cached by the sample's range in the text. Growth at the end leaves the text of a given range as
// it was, so entries stay valid; a replaced text, font or width clears them. An empty range means
// the piece has no widths to share.
QList<qreal> MarkdownView::columnWidths(const MarkdownPiece &piece) const {
    if (piece.sampleEnd == piece.sampleStart)
        return {};
    const std::pair key{piece.sampleStart, piece.sampleEnd};
    auto it = m_columnWidths.find(key);
    if (it == m_columnWidths.end()) {
        const QStringView sample = QStringView(m_pieces.text()).sliced(key.first, key.second - key.first);
        it = m_columnWidths.insert(key, markdownTableColumnWidths(sample, m_font, m_maxWidth));
    }
    return *it;
}

void MarkdownView::fill(QTextDocument *document, const MarkdownPiece &piece) const {
    fillMarkdownPiece(document, piece, m_pieces.source(piece), columnWidths(piece));
}

QString MarkdownView::selectedText() {
    if (m_textDirty)
        applyText();
    if (!m_hasSelection)
        return {};
    // The anchor may lie after the focus when the selection was dragged upwards, so the two are
    // put in order first.
    const auto [first, last] = std::minmax(m_anchor, m_focus);
    QString text;
    for (qsizetype i = first.piece; i <= last.piece && i < m_slots.size(); ++i) {
        if (i > first.piece)
            text += joiner(m_pieces.pieces().at(i).join);
        // From {0, 3} to {2, 5} this takes piece 0 from position 3 to its end, all of piece 1, and
        // piece 2 up to position 5.
        text += pieceText(i, i == first.piece ? first.position : 0, i == last.piece ? last.position : kEnd);
    }
    return text;
}

// Puts this piece's share of the selection on its item. A slot without current content is left
// out; show() calls this again once it is filled.
void MarkdownView::applySelection(qsizetype index) {
    const Slot &slot = m_slots.at(index);
    if (!slot.item || !slot.filled)
        return;
    const auto [first, last] = std::minmax(m_anchor, m_focus);
    if (!m_hasSelection || index < first.piece || index > last.piece) {
        QMetaObject::invokeMethod(slot.item, "deselect");
        return;
    }
    // Qt counts the closing paragraph separator as a character: "hi" has a count of 3 and a last
    // position of 2. Positions such as kEnd are cut to that.
    const int length = slot.document->characterCount() - 1;
    const int from = index == first.piece ? std::min(first.position, length) : 0;
    const int to = index == last.piece ? std::min(last.position, length) : length;
    QMetaObject::invokeMethod(slot.item, "select", Q_ARG(int, from), Q_ARG(int, to));
}

// The anchor is stored even when both places are equal. A plain click thus selects nothing but
// leaves the starting point for a drag.
void MarkdownView::setSelection(Place anchor, Place focus) {
    const bool had = m_hasSelection;
    const Place oldAnchor = m_anchor;
    const Place oldFocus = m_focus;
    m_anchor = anchor;
    m_focus = focus;
    m_hasSelection = anchor != focus;
    if (had == m_hasSelection && (!had || (oldAnchor == anchor && oldFocus == focus)))
        return;
    for (qsizetype i = 0; i < m_slots.size(); ++i)
        applySelection(i);
    emit selectionChanged();
}

void MarkdownView::copy() {
    const QString text = selectedText();
    // Copying with nothing selected leaves the clipboard's content alone.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void MarkdownView::selectAll() {
    if (m_textDirty)
        applyText();
    // With kEnd as the focus, the selection still reaches the end of the last piece when that
    // piece grows.
    if (!m_slots.isEmpty())
        setSelection({0, 0}, {m_slots.size() - 1, kEnd});
}

void MarkdownView::deselect() {
    setSelection({}, {});
}

// Maps a point in the view to a piece and a position in its document. Points above the first piece
// give its start; points below a piece give its end.
MarkdownView::Place MarkdownView::placeAt(QPointF point) const {
    // After applyText() and before placeSlots() the tops may not match the slots, so no piece can
    // be looked up.
    if (m_slots.isEmpty() || m_top.size() != m_slots.size())
        return {};
    if (point.y() < m_top.first())
        return {0, 0};
    const qsizetype index = pieceAt(point.y());
    const Slot &slot = m_slots.at(index);
    if (point.y() >= m_top[index] + slot.height) // below it, or in the gap before the next piece
        return {index, kEnd};
    // Without a document there is nothing to hit-test, so the nearer end of the piece is taken by
    // its halves.
    if (!slot.item || !slot.filled)
        return {index, point.y() < m_top[index] + slot.height / 2 ? 0 : kEnd};
    const int position =
        slot.document->documentLayout()->hitTest(point - slot.item->position(), Qt::FuzzyHit);
    // The layout answers -1 when it finds no position; that becomes the start of the piece.
    return {index, std::max(0, position)};
}

void MarkdownView::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (m_textDirty)
        applyText();
    const Place place = placeAt(event->position());
    // Shift extends the existing selection from its old anchor; any other press starts anew at the
    // place pressed.
    if (event->modifiers().testFlag(Qt::ShiftModifier) && m_hasSelection)
        setSelection(m_anchor, place);
    else
        setSelection(place, place);
    m_pressPoint = event->position();
    m_selecting = false;
    // Accepting the press is what brings the moves and the release to this item.
    event->accept();
}

void MarkdownView::mouseMoveEvent(QMouseEvent *event) {
    if (!m_selecting) {
        // A drag that starts sideways selects; one that starts up or down is the list's.
        if (std::abs(event->position().x() - m_pressPoint.x()) <
            QGuiApplication::styleHints()->startDragDistance())
            return;
        m_selecting = true;
        // Keeps a surrounding list from taking over the mouse once the drag is a selection, even
        // if it then turns up or down.
        setKeepMouseGrab(true);
    }
    setSelection(m_anchor, placeAt(event->position()));
}

void MarkdownView::mouseReleaseEvent(QMouseEvent *) {
    m_selecting = false;
    setKeepMouseGrab(false);
    if (!m_hasSelection)
        return;
    // Focus brings the copy and select-all keys to this view. A click that selects nothing leaves
    // the focus where it is.
    forceActiveFocus(Qt::MouseFocusReason);
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Only some platforms, such as X11, have a separate selection clipboard; the ordinary
    // clipboard is not touched here.
    if (clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

void MarkdownView::mouseDoubleClickEvent(QMouseEvent *event) {
    const Place place = placeAt(event->position());
    // A filled slot has an item and a document, so this check covers both. It also covers a view
    // without pieces.
    if (place.piece >= m_slots.size() || !m_slots[place.piece].filled)
        return;
    QTextCursor cursor(m_slots[place.piece].document);
    // placeAt() may answer kEnd, which QTextCursor would refuse as out of range.
    cursor.setPosition(std::min(place.position, m_slots[place.piece].document->characterCount() - 1));
    cursor.select(QTextCursor::WordUnderCursor);
    setSelection({place.piece, cursor.selectionStart()}, {place.piece, cursor.selectionEnd()});
    if (m_hasSelection)
        forceActiveFocus(Qt::MouseFocusReason);
    event->accept();
}

// When the mouse is taken away no release follows, so the drag is ended here without copying or
// taking focus.
void MarkdownView::mouseUngrabEvent() {
    m_selecting = false;
    setKeepMouseGrab(false);
}

void MarkdownView::keyPressEvent(QKeyEvent *event) {
    if (event->matches(QKeySequence::Copy))
        copy();
    else if (event->matches(QKeySequence::SelectAll))
        selectAll();
    else
        event->ignore();
}

void MarkdownView::itemChange(ItemChange change, const ItemChangeData &data) {
    if (change == ItemSceneChange) {
        // The old window's frames must not go on resetting the budget after the view has moved to
        // another window or to none.
        disconnect(m_frameWatch);
        // Each frame has its own measuring budget.
        if (data.window)
            m_frameWatch =
                connect(data.window, &QQuickWindow::frameSwapped, this, [this] { m_measuredNs = 0; });
    }
    // A change of window matters too, because the window's content item may serve as the viewport.
    if (change == ItemParentHasChanged || change == ItemSceneChange)
        watchAncestors();
    QQuickItem::itemChange(change, data);
}

// Rebuilds the connections from the parent chain and finds the viewport. It runs again when a
// watched ancestor gets another parent, so old connections are dropped first; otherwise each call
// would add to them.
void MarkdownView::watchAncestors() {
    for (const QMetaObject::Connection &watch : std::as_const(m_watches))
        disconnect(watch);
    m_watches.clear();
    m_viewport = nullptr;
    // Any ancestor up to the nearest viewport moving moves this view within it.
    for (QQuickItem *item = parentItem(); item; item = item->parentItem()) {
        m_watches << connect(item, &QQuickItem::yChanged, this, &QQuickItem::polish);
        m_watches << connect(item, &QQuickItem::parentChanged, this, &MarkdownView::watchAncestors);
        if (item->flags().testFlag(ItemIsViewport)) {
            m_viewport = item;
            break;
        }
    }
    // With no item flagged as a viewport, the window's whole content area counts as visible.
    // Without a window either, it stays null and no piece is shown.
    if (!m_viewport && window())
        m_viewport = window()->contentItem();
    if (m_viewport)
        m_watches << connect(m_viewport, &QQuickItem::heightChanged, this, &QQuickItem::polish);
    polish();
}
